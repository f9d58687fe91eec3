// A published property of a report class that names another component of the same form.
#pragma once

#include "platform/gui/ClassRegistry.h"
#include "platform/gui/Forms.h"

#include <functional>

// Registers property `name` of `info`: its value names a component of the form, of class T,
// that the description made before this one (report definitions name what they set up first);
// `kind` words the error for any other name ("a data set").
template <class C, class T>
void RegisterComponentReference(ClassInfo& info, const char* name, std::function<void(C*, T*)> set,
                                const char* kind = "a component")
{
    PropertyInfo p;
    p.set = [set, kind](TObject* o, const FormValue& v, const FormLoadContext& ctx) {
        if (v.kind != FormValue::Ident)
            ctx.Fail(QStringLiteral("a component name was expected"));
        TComponent* found = ctx.form ? ctx.form->FindComponent(v.text) : nullptr;
        T* target = dynamic_cast<T*>(found);
        if (!target)
            ctx.Fail(QStringLiteral("%1 is not %2 of this form made before this one").arg(v.text, QLatin1String(kind)));
        set(dynamic_cast<C*>(o), target);
    };
    info.properties[QString::fromLatin1(name).toLower()] = std::move(p);
}
