// A published property of a report class that names another component of the same form.
#pragma once

#include "platform/gui/ClassRegistry.h"

#include <functional>

// Registers property `name` of `info`: its value names a component of the form, of class T,
// that the description made before this one (report definitions name what they set up first);
// `kind` words the error for any other name ("a data set").
template <class C, class T>
void RegisterComponentReference(ClassInfo& info, const char* name, std::function<void(C*, T*)> set,
                                const char* kind = "a component")
{
    PublishedProperties<C>(info).template Reference<T>(name, std::move(set), nullptr, kind);
}
