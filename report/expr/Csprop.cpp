/*
 * Reaches the published properties of an object through the class registry, in getter and setter
 * pairs for the value types. The typed calls end up in findProperty, which turns a null object, an
 * unregistered class, an unknown name and a property of another kind into the same nullptr. The
 * accessor function in the entry is tested too before it is called, so a property without a setter
 * ignores writes. PropertyExists asks the registry itself and leaves out the kind test.
 */
#include "report/expr/Csprop.h"

#include "platform/graphics/GraphicsObjects.h"
#include "platform/gui/ClassRegistry.h"

namespace {

// The property of that name and kind, or nullptr.
const PropertyInfo* findProperty(TObject* component, const UnicodeString& name, TPropertyKind kind)
{
    if (!component)
        return nullptr;
    const ClassInfo* info = ClassRegistry::FindFor(component);
    const PropertyInfo* property = info ? info->Find(name) : nullptr;
    // Asking for an object property as text ends in nullptr here, so a caller never reaches the
    // accessors of another kind.
    return property && property->kind == kind ? property : nullptr;
}

} // namespace

bool PropertyExists(TObject* Component, const UnicodeString& Name)
{
    if (!Component)
        return false;
    const ClassInfo* info = ClassRegistry::FindFor(Component);
    // The kind is not looked at: a true answer does not promise that a getter for one kind will
    // find a value.
    return info && info->Find(Name);
}

void SetPointerProperty(TObject* Component, const UnicodeString& Name, TObject* Value)
{
    if (const PropertyInfo* p = findProperty(Component, Name, TPropertyKind::Object); p && p->setObject)
        p->setObject(Component, Value);
}

TObject* GetPointerProperty(TObject* Component, const UnicodeString& Name)
{
    const PropertyInfo* p = findProperty(Component, Name, TPropertyKind::Object);
    return p && p->object ? p->object(Component) : nullptr;
}

void SetBooleanProperty(TObject* Component, const UnicodeString& Name, bool Value)
{
    // Booleans have no kind of their own but share Ordinal with integers, so this can also put 0
    // or 1 into an integer property.
    if (const PropertyInfo* p = findProperty(Component, Name, TPropertyKind::Ordinal); p && p->setOrdinal)
        p->setOrdinal(Component, Value ? 1 : 0);
}

bool GetBooleanProperty(TObject* Component, const UnicodeString& Name)
{
    const PropertyInfo* p = findProperty(Component, Name, TPropertyKind::Ordinal);
    // An ordinal holding 2 or -1 reads as false, although it is not zero.
    return p && p->getOrdinal && p->getOrdinal(Component) == 1;
}

void SetIntegerProperty(TObject* Component, const UnicodeString& Name, int Value)
{
    if (const PropertyInfo* p = findProperty(Component, Name, TPropertyKind::Ordinal); p && p->setOrdinal)
        p->setOrdinal(Component, Value);
}

int GetIntegerProperty(TObject* Component, const UnicodeString& Name)
{
    const PropertyInfo* p = findProperty(Component, Name, TPropertyKind::Ordinal);
    // A 0 can be a stored 0 or stand for a property that could not be read.
    return p && p->getOrdinal ? static_cast<int>(p->getOrdinal(Component)) : 0;
}

void SetFloatProperty(TObject* Component, const UnicodeString& Name, Extended Value)
{
    if (const PropertyInfo* p = findProperty(Component, Name, TPropertyKind::Float); p && p->setFloat)
        p->setFloat(Component, Value);
}

Extended GetFloatProperty(TObject* Component, const UnicodeString& Name)
{
    const PropertyInfo* p = findProperty(Component, Name, TPropertyKind::Float);
    return p && p->getFloat ? p->getFloat(Component) : 0;
}

void SetStringProperty(TObject* Component, const UnicodeString& Name, const UnicodeString& Value)
{
    if (const PropertyInfo* p = findProperty(Component, Name, TPropertyKind::String); p && p->setString)
        p->setString(Component, Value);
}

UnicodeString GetStringProperty(TObject* Component, const UnicodeString& Name)
{
    const PropertyInfo* p = findProperty(Component, Name, TPropertyKind::String);
    return p && p->getString ? p->getString(Component) : UnicodeString();
}

void SetMethodProperty(TObject* Component, const UnicodeString& Name, const std::any& Method)
{
    // The handler is passed on as it is; nothing here looks at the function type it holds.
    if (const PropertyInfo* p = findProperty(Component, Name, TPropertyKind::Event); p && p->setEvent)
        p->setEvent(Component, Method);
}

std::any GetMethodProperty(TObject* Component, const UnicodeString& Name)
{
    const PropertyInfo* p = findProperty(Component, Name, TPropertyKind::Event);
    return p && p->getEvent ? p->getEvent(Component) : std::any();
}

TFont* GetFontProperty(TObject* Component)
{
    // A "Font" property holding an object of another class gives nullptr as well, because the cast
    // fails.
    return dynamic_cast<TFont*>(GetPointerProperty(Component, QStringLiteral("Font")));
}
