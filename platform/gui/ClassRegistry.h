// Classes that form descriptions may name: a factory and a table of published properties each.
#pragma once

#include "Component.h"
#include "FormParser.h"
#include "Forms.h"
#include "StdCtrls.h"

#include "platform/graphics/Colors.h"
#include "platform/rtl/Types.h"

#include <any>
#include <functional>
#include <map>
#include <type_traits>
#include <typeinfo>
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

// How a published property is read and written by name: whole numbers, Booleans, enumerations
// and colours are ordinal; a property is of one kind only.
enum class TPropertyKind { None, Ordinal, Float, String, Object, Event, Binary, Component, Strings };

// How an ordinal property is written in a description: a number, True or False, a value name,
// a colour, or a set of member names (its ordinal then holds bit n for the member of ordinal n).
enum class TOrdinalKind { Integer, Boolean, Enumeration, Color, Set };

// One published property: a setter, or for an object property (Font, Pen ...) the object and its class.
// The typed accessors serve code that reads and writes properties by name; a reader is missing
// where the class publishes the property for descriptions only.
struct PropertyInfo {
    std::function<void(TObject*, const FormValue&, const FormLoadContext&)> set;
    std::function<TObject*(TObject*)> object;
    QString objectClass;
    // The kind the typed accessors below belong to.
    TPropertyKind kind = TPropertyKind::None;
    std::function<long long(TObject*)> getOrdinal;
    std::function<void(TObject*, long long)> setOrdinal;
    std::function<long double(TObject*)> getFloat;
    std::function<void(TObject*, long double)> setFloat;
    std::function<UnicodeString(TObject*)> getString;
    std::function<void(TObject*, const UnicodeString&)> setString;
    // An object property takes another object of its class (copied, as a font is).
    std::function<void(TObject*, TObject*)> setObject;
    // An event's handler, as a std::any holding the event's function type (empty when none).
    std::function<std::any(TObject*)> getEvent;
    // Writes a handler; a value of another function type is ignored.
    std::function<void(TObject*, const std::any&)> setEvent;
    // The event's function type, so that a writer can tell which handlers fit it.
    const std::type_info* eventType = nullptr;
    // How an ordinal is written, and the names of an enumeration's values or a set's members
    // with their ordinals.
    TOrdinalKind ordinalKind = TOrdinalKind::Integer;
    std::vector<std::pair<QString, long long>> valueNames;
    // A list of strings as stored ("Strings" of a string list).
    std::function<QStringList(TObject*)> getStrings;
    std::function<void(TObject*, const QStringList&)> setStrings;
    // Binary data as stored ("Values" of a size holder, "Data" of a picture).
    std::function<QByteArray(TObject*)> getBinary;
    // The component a reference names, and its writer (nullptr clears it where the class allows).
    std::function<TComponent*(TObject*)> getComponent;
    std::function<void(TObject*, TComponent*)> setComponent;
};

struct ClassInfo {
    QString name;
    QString parent;                                     // class whose properties this one inherits
    std::function<TComponent*(TComponent* owner)> create;  // null for classes only used as property objects
    std::map<QString, PropertyInfo> properties;         // by lower-case name
    // The C++ class behind the name and a test for its instances (set by the typed tables).
    const std::type_info* type = nullptr;
    std::function<bool(const TObject*)> isInstance;
    // The property of this class or an ancestor, or nullptr.
    const PropertyInfo* Find(const QString& property) const;
    // The table of the class this one inherits from, or nullptr.
    const ClassInfo* Parent() const;
    // Parent's table once found (set again with the class).
    mutable const ClassInfo* parentInfo_ = nullptr;
};

// All registered classes, by name (ignoring case).
class ClassRegistry {
public:
    static ClassInfo& Register(const QString& name, const QString& parent, std::function<TComponent*(TComponent*)> create);
    static const ClassInfo* Find(const QString& name);
    // The class of an object: its own when registered, else the most derived registered class
    // it is an instance of; nullptr when none.
    static const ClassInfo* FindFor(const TObject* object);
    // The names of every registered class, in order of their lower-case names.
    static QStringList Names();
    // Leaves `registrar` to run when a class not yet registered is looked up, or when every class
    // is asked for, so the start builds no tables the forms it reads do not need. Such classes
    // are no forms: a description's root class is looked up without running the registrar.
    static void RegisterOnDemand(void (*registrar)());
};

// Typed helpers that fill a class's property table.
template <class C>
class PublishedProperties {
public:
    explicit PublishedProperties(ClassInfo& info) : info_(info)
    {
        if (!info_.type) {
            info_.type = &typeid(C);
            info_.isInstance = [](const TObject* o) { return dynamic_cast<const C*>(o) != nullptr; };
        }
    }

    // Each typed property takes an optional reader after its writer, for reading by name.
    PublishedProperties& Int(const char* name, std::function<void(C*, int)> f, std::function<int(C*)> get = nullptr)
    {
        add(name, [f](C* c, const FormValue& v, const FormLoadContext& ctx) {
            if (v.kind != FormValue::Integer)
                ctx.Fail(QStringLiteral("a whole number was expected"));
            f(c, int(v.integer));
        });
        return ordinal(name, [f](C* c, long long v) { f(c, int(v)); }, get, TOrdinalKind::Integer);
    }
    PublishedProperties& Float(const char* name, std::function<void(C*, double)> f, std::function<double(C*)> get = nullptr)
    {
        add(name, [f](C* c, const FormValue& v, const FormLoadContext& ctx) {
            if (v.kind == FormValue::Integer)
                f(c, double(v.integer));
            else if (v.kind == FormValue::Float)
                f(c, double(v.real));
            else
                ctx.Fail(QStringLiteral("a number was expected"));
        });
        PropertyInfo& p = property(name, TPropertyKind::Float);
        p.setFloat = [f](TObject* o, long double v) {
            if (C* c = dynamic_cast<C*>(o))
                f(c, double(v));
        };
        if (get)
            p.getFloat = [get](TObject* o) -> long double {
                C* c = dynamic_cast<C*>(o);
                return c ? get(c) : 0;
            };
        return *this;
    }
    PublishedProperties& Bool(const char* name, std::function<void(C*, bool)> f, std::function<bool(C*)> get = nullptr)
    {
        add(name, [f](C* c, const FormValue& v, const FormLoadContext& ctx) {
            if (v.kind == FormValue::Ident && v.text.compare(u"True", Qt::CaseInsensitive) == 0)
                f(c, true);
            else if (v.kind == FormValue::Ident && v.text.compare(u"False", Qt::CaseInsensitive) == 0)
                f(c, false);
            else
                ctx.Fail(QStringLiteral("True or False was expected"));
        });
        std::function<long long(C*)> read;
        if (get)
            read = [get](C* c) -> long long { return get(c) ? 1 : 0; };
        return ordinal(name, [f](C* c, long long v) { f(c, v != 0); }, read, TOrdinalKind::Boolean);
    }
    PublishedProperties& Str(const char* name, std::function<void(C*, const UnicodeString&)> f,
                             std::function<UnicodeString(C*)> get = nullptr)
    {
        add(name, [f](C* c, const FormValue& v, const FormLoadContext& ctx) {
            if (v.kind != FormValue::String)
                ctx.Fail(QStringLiteral("a string was expected"));
            f(c, v.text);
        });
        PropertyInfo& p = property(name, TPropertyKind::String);
        p.setString = [f](TObject* o, const UnicodeString& v) {
            if (C* c = dynamic_cast<C*>(o))
                f(c, v);
        };
        if (get)
            p.getString = [get](TObject* o) {
                C* c = dynamic_cast<C*>(o);
                return c ? get(c) : UnicodeString();
            };
        return *this;
    }
    PublishedProperties& Color(const char* name, std::function<void(C*, TColor)> f, std::function<TColor(C*)> get = nullptr)
    {
        add(name, [f](C* c, const FormValue& v, const FormLoadContext& ctx) {
            TColor color = 0;
            if (v.kind == FormValue::Integer)
                color = TColor(v.integer);
            else if (v.kind != FormValue::Ident || !IdentToColor(v.text, &color))
                ctx.Fail(QStringLiteral("a colour was expected"));
            f(c, color);
        });
        return ordinal(name, [f](C* c, long long v) { f(c, TColor(v)); }, get, TOrdinalKind::Color);
    }
    // Identifiers of an enumeration; a plain number is accepted too when `numbers` is set. Written
    // by number, only the values named (or any, with `numbers`) are taken.
    template <class E>
    PublishedProperties& Enum(const char* name, std::vector<std::pair<const char*, E>> names, std::function<void(C*, E)> f,
                              bool numbers = false, std::function<E(C*)> get = nullptr)
    {
        ordinal(name, [names, f, numbers](C* c, long long v) {
            bool named = numbers;
            for (const auto& entry : names)
                named = named || static_cast<long long>(entry.second) == v;
            if (named)
                f(c, E(v));
        }, get, TOrdinalKind::Enumeration);
        PropertyInfo& p = info_.properties[QString::fromLatin1(name).toLower()];
        for (const auto& [n, e] : names)
            p.valueNames.emplace_back(QLatin1String(n), static_cast<long long>(e));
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
    PublishedProperties& Set(const char* name, std::vector<std::pair<const char*, E>> names, std::function<void(C*, SmallSet<E>)> f,
                             std::function<SmallSet<E>(C*)> get = nullptr)
    {
        // By name the set is its bit mask; bits of no named member are dropped.
        std::function<long long(C*)> read;
        if (get)
            read = [get](C* c) -> long long { return get(c).Bits(); };
        ordinal(name, [names, f](C* c, long long v) {
            SmallSet<E> set;
            for (const auto& entry : names)
                if ((v >> static_cast<unsigned>(entry.second)) & 1)
                    set << entry.second;
            f(c, set);
        }, read, TOrdinalKind::Set);
        PropertyInfo& p = info_.properties[QString::fromLatin1(name).toLower()];
        for (const auto& [n, e] : names)
            p.valueNames.emplace_back(QLatin1String(n), static_cast<long long>(e));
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
    PublishedProperties& Binary(const char* name, std::function<void(C*, const QByteArray&)> f,
                                std::function<QByteArray(C*)> get = nullptr)
    {
        PropertyInfo& p = property(name, TPropertyKind::Binary);
        if (get)
            p.getBinary = [get](TObject* o) {
                C* c = dynamic_cast<C*>(o);
                return c ? get(c) : QByteArray();
            };
        return add(name, [f](C* c, const FormValue& v, const FormLoadContext& ctx) {
            if (v.kind != FormValue::Binary)
                ctx.Fail(QStringLiteral("binary data in braces was expected"));
            f(c, v.binary);
        });
    }
    // A list of strings in parentheses.
    PublishedProperties& Strings(const char* name, std::function<void(C*, const QStringList&)> f, std::function<QStringList(C*)> get)
    {
        PropertyInfo& p = property(name, TPropertyKind::Strings);
        p.setStrings = [f](TObject* o, const QStringList& v) {
            if (C* c = dynamic_cast<C*>(o))
                f(c, v);
        };
        p.getStrings = [get](TObject* o) {
            C* c = dynamic_cast<C*>(o);
            return c ? get(c) : QStringList();
        };
        return add(name, [f](C* c, const FormValue& v, const FormLoadContext& ctx) {
            if (v.kind != FormValue::List)
                ctx.Fail(QStringLiteral("a list of strings in parentheses was expected"));
            QStringList lines;
            for (const FormValue& item : v.list) {
                if (item.kind != FormValue::String)
                    ctx.Fail(QStringLiteral("a string was expected"));
                lines << item.text;
            }
            f(c, lines);
        });
    }
    // An owned object whose own properties are set with dotted names ("Font.Name").
    // `assign` (optional) takes another object for the property, written by name.
    PublishedProperties& Object(const char* name, const char* className, std::function<TObject*(C*)> get,
                                std::function<void(C*, TObject*)> assign = nullptr)
    {
        PropertyInfo p;
        p.object = [get](TObject* o) -> TObject* {
            C* c = dynamic_cast<C*>(o);
            return c ? get(c) : nullptr;
        };
        p.objectClass = QLatin1String(className);
        p.kind = TPropertyKind::Object;
        if (assign)
            p.setObject = [assign](TObject* o, TObject* value) {
                if (C* c = dynamic_cast<C*>(o))
                    assign(c, value);
            };
        info_.properties[QString::fromLatin1(name).toLower()] = std::move(p);
        return *this;
    }
    // An event bound to the form's handler of the named method.
    // `get` (optional) reads the handler back, for reading by name.
    template <class Event>
    PublishedProperties& Handler(const char* name, std::function<void(C*, const Event&)> f,
                                 std::function<Event(C*)> get = nullptr)
    {
        PropertyInfo& p = property(name, TPropertyKind::Event);
        p.eventType = &typeid(Event);
        p.setEvent = [f](TObject* o, const std::any& value) {
            C* c = dynamic_cast<C*>(o);
            if (const Event* event = std::any_cast<Event>(&value); c && event)
                f(c, *event);
        };
        if (get)
            p.getEvent = [get](TObject* o) -> std::any {
                C* c = dynamic_cast<C*>(o);
                Event handler = c ? get(c) : Event();
                return handler ? std::any(std::move(handler)) : std::any();
            };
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
    // A property naming another component of the form, of class T, that the description made
    // before this one (report definitions name what they set up first); `kind` words the error
    // for any other name ("a data set"). By name, a component of another class is ignored.
    template <class T>
    PublishedProperties& Reference(const char* name, std::function<void(C*, T*)> f, std::function<T*(C*)> get,
                                   const char* kind = "a component")
    {
        PropertyInfo& p = property(name, TPropertyKind::Component);
        if (get)
            p.getComponent = [get](TObject* o) -> TComponent* {
                C* c = dynamic_cast<C*>(o);
                return c ? get(c) : nullptr;
            };
        p.setComponent = [f](TObject* o, TComponent* value) {
            C* c = dynamic_cast<C*>(o);
            T* target = dynamic_cast<T*>(value);
            if (c && (target || !value))
                f(c, target);
        };
        return add(name, [f, kind](C* c, const FormValue& v, const FormLoadContext& ctx) {
            if (v.kind != FormValue::Ident)
                ctx.Fail(QStringLiteral("a component name was expected"));
            TComponent* found = ctx.form ? ctx.form->FindComponent(v.text) : nullptr;
            T* target = dynamic_cast<T*>(found);
            if (!target)
                ctx.Fail(QStringLiteral("%1 is not %2 of this form made before this one").arg(v.text, QLatin1String(kind)));
            f(c, target);
        });
    }
    // Properties kept in a plain data member, read and written there.
    PublishedProperties& IntField(const char* name, int C::*m)
    {
        return Int(name, [m](C* c, int v) { c->*m = v; }, [m](C* c) { return c->*m; });
    }
    PublishedProperties& BoolField(const char* name, bool C::*m)
    {
        return Bool(name, [m](C* c, bool v) { c->*m = v; }, [m](C* c) { return c->*m; });
    }
    PublishedProperties& StrField(const char* name, UnicodeString C::*m)
    {
        return Str(name, [m](C* c, const UnicodeString& v) { c->*m = v; }, [m](C* c) { return c->*m; });
    }
    PublishedProperties& ColorField(const char* name, TColor C::*m)
    {
        return Color(name, [m](C* c, TColor v) { c->*m = v; }, [m](C* c) { return c->*m; });
    }
    template <class E>
    PublishedProperties& EnumField(const char* name, std::vector<std::pair<const char*, E>> names, E C::*m)
    {
        return Enum<E>(name, std::move(names), [m](C* c, E v) { c->*m = v; }, false, [m](C* c) { return c->*m; });
    }
    template <class Event>
    PublishedProperties& HandlerField(const char* name, Event C::*m)
    {
        return Handler<Event>(name, [m](C* c, const Event& e) { c->*m = e; }, [m](C* c) { return c->*m; });
    }
    // A property that is read and deliberately not kept (kept only by the form designer).
    PublishedProperties& Ignored(const char* name)
    {
        return add(name, [](C*, const FormValue&, const FormLoadContext&) {});
    }

private:
    // Sets the description setter, keeping the typed accessors registered for the name.
    PublishedProperties& add(const char* name, std::function<void(C*, const FormValue&, const FormLoadContext&)> f)
    {
        PropertyInfo& p = info_.properties[QString::fromLatin1(name).toLower()];
        p.set = [f](TObject* o, const FormValue& v, const FormLoadContext& ctx) {
            C* c = dynamic_cast<C*>(o);
            if (!c)
                ctx.Fail(QStringLiteral("the property does not belong to this object's class"));
            f(c, v, ctx);
        };
        return *this;
    }
    // The entry of a name made afresh for a kind (a registration again replaces the old one).
    PropertyInfo& property(const char* name, TPropertyKind kind)
    {
        PropertyInfo& p = info_.properties[QString::fromLatin1(name).toLower()];
        PropertyInfo fresh;
        fresh.set = std::move(p.set);
        fresh.kind = kind;
        p = std::move(fresh);
        return p;
    }
    // Ordinal accessors from a writer and an optional reader of any integral or enumerated type.
    template <class R>
    PublishedProperties& ordinal(const char* name, std::function<void(C*, long long)> write, std::function<R(C*)> read,
                                 TOrdinalKind kind)
    {
        PropertyInfo& p = property(name, TPropertyKind::Ordinal);
        p.ordinalKind = kind;
        p.setOrdinal = [write](TObject* o, long long v) {
            if (C* c = dynamic_cast<C*>(o))
                write(c, v);
        };
        if (read)
            p.getOrdinal = [read](TObject* o) -> long long {
                C* c = dynamic_cast<C*>(o);
                return c ? static_cast<long long>(read(c)) : 0;
            };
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
