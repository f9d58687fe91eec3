// Classes that form descriptions may name: a factory and a table of published properties each.
#pragma once

#include "Colors.h"
#include "Component.h"
#include "FormParser.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "Types.h"

#include <any>
#include <functional>
#include <map>
#include <utility>

// What a property setter gets besides the value: the form whose handlers events bind to.
struct FormLoadContext {
    TForm* form = nullptr;
    QString fileName;
    int line = 0;
    // Throws EFormError naming the file and the current line.
    [[noreturn]] void Fail(const QString& what) const;
    // Runs `step` once every component of the description exists (a property naming a
    // component that comes later); it runs with this context's line for its errors.
    void Defer(std::function<void(const FormLoadContext&)> step) const;
    // Where deferred steps wait (set by the reader).
    std::vector<std::function<void()>>* deferred = nullptr;
};

struct ClassInfo;

// One published property: a setter, or for an object property (Font, Pen ...) the object and its class.
struct PropertyInfo {
    std::function<void(TObject*, const FormValue&, const FormLoadContext&)> set;
    std::function<TObject*(TObject*)> object;
    QString objectClass;
};

struct ClassInfo {
    QString name;
    QString parent;                                     // class whose properties this one inherits
    std::function<TComponent*(TComponent* owner)> create;  // null for classes only used as property objects
    std::map<QString, PropertyInfo> properties;         // by lower-case name
    // The property of this class or an ancestor, or nullptr.
    const PropertyInfo* Find(const QString& property) const;
};

// All registered classes, by name (ignoring case).
class ClassRegistry {
public:
    static ClassInfo& Register(const QString& name, const QString& parent, std::function<TComponent*(TComponent*)> create);
    static const ClassInfo* Find(const QString& name);
};

// Typed helpers that fill a class's property table.
template <class C>
class PublishedProperties {
public:
    explicit PublishedProperties(ClassInfo& info) : info_(info) {}

    PublishedProperties& Int(const char* name, std::function<void(C*, int)> f)
    {
        return add(name, [f](C* c, const FormValue& v, const FormLoadContext& ctx) {
            if (v.kind != FormValue::Integer)
                ctx.Fail(QStringLiteral("a whole number was expected"));
            f(c, int(v.integer));
        });
    }
    PublishedProperties& Float(const char* name, std::function<void(C*, double)> f)
    {
        return add(name, [f](C* c, const FormValue& v, const FormLoadContext& ctx) {
            if (v.kind == FormValue::Integer)
                f(c, double(v.integer));
            else if (v.kind == FormValue::Float)
                f(c, double(v.real));
            else
                ctx.Fail(QStringLiteral("a number was expected"));
        });
    }
    PublishedProperties& Bool(const char* name, std::function<void(C*, bool)> f)
    {
        return add(name, [f](C* c, const FormValue& v, const FormLoadContext& ctx) {
            if (v.kind == FormValue::Ident && v.text.compare(u"True", Qt::CaseInsensitive) == 0)
                f(c, true);
            else if (v.kind == FormValue::Ident && v.text.compare(u"False", Qt::CaseInsensitive) == 0)
                f(c, false);
            else
                ctx.Fail(QStringLiteral("True or False was expected"));
        });
    }
    PublishedProperties& Str(const char* name, std::function<void(C*, const UnicodeString&)> f)
    {
        return add(name, [f](C* c, const FormValue& v, const FormLoadContext& ctx) {
            if (v.kind != FormValue::String)
                ctx.Fail(QStringLiteral("a string was expected"));
            f(c, v.text);
        });
    }
    PublishedProperties& Color(const char* name, std::function<void(C*, TColor)> f)
    {
        return add(name, [f](C* c, const FormValue& v, const FormLoadContext& ctx) {
            TColor color = 0;
            if (v.kind == FormValue::Integer)
                color = TColor(v.integer);
            else if (v.kind != FormValue::Ident || !IdentToColor(v.text, &color))
                ctx.Fail(QStringLiteral("a colour was expected"));
            f(c, color);
        });
    }
    // Identifiers of an enumeration; a plain number is accepted too when `numbers` is set.
    template <class E>
    PublishedProperties& Enum(const char* name, std::vector<std::pair<const char*, E>> names, std::function<void(C*, E)> f, bool numbers = false)
    {
        return add(name, [names, f, numbers](C* c, const FormValue& v, const FormLoadContext& ctx) {
            if (numbers && v.kind == FormValue::Integer) {
                f(c, E(v.integer));
                return;
            }
            if (v.kind == FormValue::Ident) {
                for (const auto& [n, e] : names) {
                    if (v.text.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
                        f(c, e);
                        return;
                    }
                }
            }
            ctx.Fail(QStringLiteral("\"%1\" is not a value of this property").arg(v.text));
        });
    }
    template <class E>
    PublishedProperties& Set(const char* name, std::vector<std::pair<const char*, E>> names, std::function<void(C*, SmallSet<E>)> f)
    {
        return add(name, [names, f](C* c, const FormValue& v, const FormLoadContext& ctx) {
            if (v.kind != FormValue::Set)
                ctx.Fail(QStringLiteral("a set in brackets was expected"));
            SmallSet<E> set;
            for (const QString& member : v.set) {
                bool found = false;
                for (const auto& [n, e] : names) {
                    if (member.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
                        set << e;
                        found = true;
                    }
                }
                if (!found)
                    ctx.Fail(QStringLiteral("\"%1\" is not a member of this set").arg(member));
            }
            f(c, set);
        });
    }
    PublishedProperties& Binary(const char* name, std::function<void(C*, const QByteArray&)> f)
    {
        return add(name, [f](C* c, const FormValue& v, const FormLoadContext& ctx) {
            if (v.kind != FormValue::Binary)
                ctx.Fail(QStringLiteral("binary data in braces was expected"));
            f(c, v.binary);
        });
    }
    // An owned object whose own properties are set with dotted names ("Font.Name").
    PublishedProperties& Object(const char* name, const char* className, std::function<TObject*(C*)> get)
    {
        PropertyInfo p;
        p.object = [get](TObject* o) -> TObject* {
            C* c = dynamic_cast<C*>(o);
            return c ? get(c) : nullptr;
        };
        p.objectClass = QLatin1String(className);
        info_.properties[QString::fromLatin1(name).toLower()] = std::move(p);
        return *this;
    }
    // An event bound to the form's handler of the named method.
    template <class Event>
    PublishedProperties& Handler(const char* name, std::function<void(C*, const Event&)> f)
    {
        const QString property = QLatin1String(name);
        return add(name, [f, property](C* c, const FormValue& v, const FormLoadContext& ctx) {
            if (v.kind != FormValue::Ident)
                ctx.Fail(QStringLiteral("a handler name was expected"));
            const std::any* handler = ctx.form ? ctx.form->FindHandler(v.text) : nullptr;
            if (!handler)
                ctx.Fail(QStringLiteral("unknown handler %1").arg(v.text));
            const Event* event = std::any_cast<Event>(handler);
            if (!event)
                ctx.Fail(QStringLiteral("handler %1 does not fit the event %2").arg(v.text, property));
            f(c, *event);
        });
    }
    // A property that is read and deliberately not kept (kept only by the form designer).
    PublishedProperties& Ignored(const char* name)
    {
        return add(name, [](C*, const FormValue&, const FormLoadContext&) {});
    }

private:
    PublishedProperties& add(const char* name, std::function<void(C*, const FormValue&, const FormLoadContext&)> f)
    {
        PropertyInfo p;
        p.set = [f](TObject* o, const FormValue& v, const FormLoadContext& ctx) {
            C* c = dynamic_cast<C*>(o);
            if (!c)
                ctx.Fail(QStringLiteral("the property does not belong to this object's class"));
            f(c, v, ctx);
        };
        info_.properties[QString::fromLatin1(name).toLower()] = std::move(p);
        return *this;
    }
    ClassInfo& info_;
};

// Registers a component class with its factory and returns its property table.
template <class C>
PublishedProperties<C> RegisterComponentClass(const QString& name, const QString& parent)
{
    return PublishedProperties<C>(ClassRegistry::Register(name, parent, [](TComponent* owner) -> TComponent* { return new C(owner); }));
}
// Registers a class that appears only as a property object (TFont, TPen ...).
template <class C>
PublishedProperties<C> RegisterPropertyClass(const QString& name)
{
    return PublishedProperties<C>(ClassRegistry::Register(name, QString(), nullptr));
}

// Registers the standard classes of the platform layer; runs once, before the first form loads.
void RegisterStandardClasses();
// Registers tool bars, speed buttons, menus, lists, check boxes and radio buttons (called by
// RegisterStandardClasses).
void RegisterButtonAndMenuClasses();
// Registers the containers and layout classes (scroll box, splitter, pages, status bar ...);
// part of RegisterStandardClasses.
void RegisterLayoutClasses();

// Value names of enumerations that classes registered elsewhere publish too.
extern const std::vector<std::pair<const char*, TAlignment>> AlignmentNames;
extern const std::vector<std::pair<const char*, TTextLayout>> TextLayoutNames;
extern const std::vector<std::pair<const char*, TImeMode>> ImeModeNames;
