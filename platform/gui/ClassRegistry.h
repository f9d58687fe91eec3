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

// What the typed tables below hand over: the untyped accessors of a kind, which do nothing (or
// read the type's default) on an object of another class than the property's.
using TOrdinalWriter = std::function<void(TObject*, long long)>;
using TOrdinalReader = std::function<long long(TObject*)>;

// Fills one class's property table from untyped accessors; the description setters, which read
// and check a description's values, are made here once for every class alike.
class PropertyTable {
public:
    // `fits` tells whether an object is of the class the properties belong to.
    PropertyTable(ClassInfo& info, bool (*fits)(const TObject*)) : info_(info), fits_(fits) {}

    // A whole number.
    void Integer(const char* name, TOrdinalWriter write, TOrdinalReader read);
    // A number with a fraction; a whole number is taken too.
    void Real(const char* name, std::function<void(TObject*, long double)> write, std::function<long double(TObject*)> read);
    // True or False.
    void Boolean(const char* name, TOrdinalWriter write, TOrdinalReader read);
    // A string.
    void Text(const char* name, std::function<void(TObject*, const UnicodeString&)> write,
              std::function<UnicodeString(TObject*)> read);
    // A colour, by number or by name.
    void Colour(const char* name, TOrdinalWriter write, TOrdinalReader read);
    // A value of an enumeration, by the names given (or any number, with `numbers`).
    void Enumeration(const char* name, std::vector<std::pair<QString, long long>> names, TOrdinalWriter write, bool numbers,
                     TOrdinalReader read);
    // A set of the members named, written as the bits of the members (bit n for ordinal n).
    void MemberSet(const char* name, std::vector<std::pair<QString, long long>> names, TOrdinalWriter write,
                   TOrdinalReader read);
    // Binary data in braces.
    void Bytes(const char* name, std::function<void(TObject*, const QByteArray&)> write, std::function<QByteArray(TObject*)> read);
    // A list of strings in parentheses.
    void Lines(const char* name, std::function<void(TObject*, const QStringList&)> write,
               std::function<QStringList(TObject*)> read);
    // An owned object of the named class, and (optionally) the writer that takes another one.
    void Owned(const char* name, const char* className, std::function<TObject*(TObject*)> object,
               std::function<void(TObject*, TObject*)> assign);
    // An event of the given function type, its handler held in a std::any.
    void Handler(const char* name, const std::type_info& type, std::function<void(TObject*, const std::any&)> write,
                 std::function<std::any(TObject*)> read);
    // A component the form made before this one; `takes` tells the components of the right
    // class, `kind` words the error for any other name.
    void Reference(const char* name, bool (*takes)(const TComponent*), std::function<void(TObject*, TComponent*)> write,
                   std::function<TComponent*(TObject*)> read, const char* kind);
    // Read from descriptions and not kept; a reader and writer registered for the name stay.
    void Ignored(const char* name);

private:
    // The entry of a name made afresh (a registration again replaces the old one).
    PropertyInfo& fresh(const char* name, TPropertyKind kind);
    // Sets the description setter of an entry: `read` checks the value and writes it, on an
    // object of the property's class only.
    void describe(PropertyInfo& p, std::function<void(TObject*, const FormValue&, const FormLoadContext&)> read);
    // The entry of an ordinal property with its accessors.
    PropertyInfo& ordinal(const char* name, TOrdinalKind kind, TOrdinalWriter write, TOrdinalReader read);
    ClassInfo& info_;
    bool (*fits_)(const TObject*);
};

// How the typed tables turn the accessors a class gives (lambdas that capture nothing, most of
// them) into untyped ones. A lambda that captures nothing is taken as a plain function pointer,
// so that a class makes one untyped accessor type for each value type, not one for each property:
// the accessors were most of what the class tables cost to build.
namespace propertyaccess {

// Converts between the value a class's accessor takes or gives (T) and the table's (V): a set is
// held as its bits, anything else is converted as it is.
template <class T>
struct TableValue {
    template <class V>
    static decltype(auto) From(V&& value)
    {
        if constexpr (std::is_same_v<std::remove_cvref_t<V>, T>)
            return std::forward<V>(value);
        else
            return static_cast<T>(value);
    }
    template <class V>
    static V To(const T& value) { return static_cast<V>(value); }
};
template <class E>
struct TableValue<SmallSet<E>> {
    static SmallSet<E> From(long long bits)
    {
        SmallSet<E> set;
        for (unsigned bit = 0; bit < 32; ++bit)
            if ((static_cast<unsigned long long>(bits) >> bit) & 1)
                set << static_cast<E>(bit);
        return set;
    }
    template <class V>
    static V To(const SmallSet<E>& set) { return static_cast<V>(set.Bits()); }
};

// A writer of class C taking W (a function pointer or a std::function), as an untyped writer
// taking V.
template <class C, class V, class W, class Write>
std::function<void(TObject*, V)> WriterOf(Write write)
{
    if (!write)
        return nullptr;
    return [write = std::move(write)](TObject* o, V value) {
        if (C* c = dynamic_cast<C*>(o))
            write(c, TableValue<std::remove_cvref_t<W>>::From(std::forward<V>(value)));
    };
}
// Any callable (or nullptr) as a writer: a function pointer where it converts to one.
template <class C, class V, class W, class F>
std::function<void(TObject*, V)> Writer(F write)
{
    if constexpr (std::is_convertible_v<F, void (*)(C*, W)>)
        return WriterOf<C, V, W>(static_cast<void (*)(C*, W)>(write));
    else
        return WriterOf<C, V, W>(std::function<void(C*, W)>(std::move(write)));
}

// A reader of class C giving R (a function pointer or a std::function), as an untyped reader
// giving V (V's default on another class).
template <class C, class V, class R, class Read>
std::function<V(TObject*)> ReaderOf(Read read)
{
    if (!read)
        return nullptr;
    return [read = std::move(read)](TObject* o) -> V {
        C* c = dynamic_cast<C*>(o);
        return c ? TableValue<R>::template To<V>(read(c)) : V();
    };
}
template <class C, class V, class R, class F>
std::function<V(TObject*)> Reader(F read)
{
    if constexpr (std::is_convertible_v<F, R (*)(C*)>)
        return ReaderOf<C, V, R>(static_cast<R (*)(C*)>(read));
    else
        return ReaderOf<C, V, R>(std::function<R(C*)>(std::move(read)));
}

// A data member's writer and reader.
template <class C, class V, class T>
std::function<void(TObject*, V)> MemberWriter(T C::*member)
{
    return [member](TObject* o, V value) {
        if (C* c = dynamic_cast<C*>(o))
            c->*member = TableValue<T>::From(std::forward<V>(value));
    };
}
template <class C, class V, class T>
std::function<V(TObject*)> MemberReader(T C::*member)
{
    return [member](TObject* o) -> V {
        C* c = dynamic_cast<C*>(o);
        return c ? TableValue<T>::template To<V>(c->*member) : V();
    };
}

// The value names of an enumeration or a set as the table holds them.
template <class E>
std::vector<std::pair<QString, long long>> ValueNames(const std::vector<std::pair<const char*, E>>& names)
{
    std::vector<std::pair<QString, long long>> held;
    held.reserve(names.size());
    for (const auto& [name, value] : names)
        held.emplace_back(QLatin1String(name), static_cast<long long>(value));
    return held;
}

// An event's handler in and out of the std::any the table holds it in.
template <class Event>
std::function<void(TObject*, const std::any&)> EventWriter(std::function<void(TObject*, const Event&)> write)
{
    return [write = std::move(write)](TObject* o, const std::any& value) {
        if (const Event* event = std::any_cast<Event>(&value))
            write(o, *event);
    };
}
template <class Event>
std::function<std::any(TObject*)> EventReader(std::function<Event(TObject*)> read)
{
    if (!read)
        return nullptr;
    return [read = std::move(read)](TObject* o) -> std::any {
        Event handler = read(o);
        return handler ? std::any(std::move(handler)) : std::any();
    };
}

// A reference to a component of class T: another component (or none) as a writer of T takes it.
template <class T>
bool IsA(const TComponent* component)
{
    return dynamic_cast<const T*>(component) != nullptr;
}
template <class T>
std::function<void(TObject*, TComponent*)> ReferenceWriter(std::function<void(TObject*, T*)> write)
{
    return [write = std::move(write)](TObject* o, TComponent* value) {
        T* target = dynamic_cast<T*>(value);
        if (target || !value)
            write(o, target);
    };
}

} // namespace propertyaccess

// Typed helpers that fill a class's property table. Each typed property takes an optional reader
// after its writer, for reading by name.
template <class C>
class PublishedProperties {
public:
    explicit PublishedProperties(ClassInfo& info) : table_(info, &fits)
    {
        if (!info.type) {
            info.type = &typeid(C);
            info.isInstance = &fits;
        }
    }

    template <class F, class G = std::nullptr_t>
    PublishedProperties& Int(const char* name, F f, G get = nullptr)
    {
        table_.Integer(name, propertyaccess::Writer<C, long long, int>(std::move(f)),
                       propertyaccess::Reader<C, long long, int>(std::move(get)));
        return *this;
    }
    template <class F, class G = std::nullptr_t>
    PublishedProperties& Float(const char* name, F f, G get = nullptr)
    {
        table_.Real(name, propertyaccess::Writer<C, long double, double>(std::move(f)),
                    propertyaccess::Reader<C, long double, double>(std::move(get)));
        return *this;
    }
    template <class F, class G = std::nullptr_t>
    PublishedProperties& Bool(const char* name, F f, G get = nullptr)
    {
        table_.Boolean(name, propertyaccess::Writer<C, long long, bool>(std::move(f)),
                       propertyaccess::Reader<C, long long, bool>(std::move(get)));
        return *this;
    }
    template <class F, class G = std::nullptr_t>
    PublishedProperties& Str(const char* name, F f, G get = nullptr)
    {
        table_.Text(name, propertyaccess::Writer<C, const UnicodeString&, const UnicodeString&>(std::move(f)),
                    propertyaccess::Reader<C, UnicodeString, UnicodeString>(std::move(get)));
        return *this;
    }
    template <class F, class G = std::nullptr_t>
    PublishedProperties& Color(const char* name, F f, G get = nullptr)
    {
        table_.Colour(name, propertyaccess::Writer<C, long long, TColor>(std::move(f)),
                      propertyaccess::Reader<C, long long, TColor>(std::move(get)));
        return *this;
    }
    // Identifiers of an enumeration; a plain number is accepted too when `numbers` is set. Written
    // by number, only the values named (or any, with `numbers`) are taken.
    template <class E, class F, class G = std::nullptr_t>
    PublishedProperties& Enum(const char* name, const std::vector<std::pair<const char*, E>>& names, F f, bool numbers = false,
                              G get = nullptr)
    {
        table_.Enumeration(name, propertyaccess::ValueNames(names), propertyaccess::Writer<C, long long, E>(std::move(f)),
                           numbers, propertyaccess::Reader<C, long long, E>(std::move(get)));
        return *this;
    }
    // A set of an enumeration's members, by name; by name its ordinal is its bit mask, and bits of
    // no named member are dropped.
    template <class E, class F, class G = std::nullptr_t>
    PublishedProperties& Set(const char* name, const std::vector<std::pair<const char*, E>>& names, F f, G get = nullptr)
    {
        table_.MemberSet(name, propertyaccess::ValueNames(names),
                         propertyaccess::Writer<C, long long, SmallSet<E>>(std::move(f)),
                         propertyaccess::Reader<C, long long, SmallSet<E>>(std::move(get)));
        return *this;
    }
    template <class F, class G = std::nullptr_t>
    PublishedProperties& Binary(const char* name, F f, G get = nullptr)
    {
        table_.Bytes(name, propertyaccess::Writer<C, const QByteArray&, const QByteArray&>(std::move(f)),
                     propertyaccess::Reader<C, QByteArray, QByteArray>(std::move(get)));
        return *this;
    }
    // A list of strings in parentheses.
    template <class F, class G>
    PublishedProperties& Strings(const char* name, F f, G get)
    {
        table_.Lines(name, propertyaccess::Writer<C, const QStringList&, const QStringList&>(std::move(f)),
                     propertyaccess::Reader<C, QStringList, QStringList>(std::move(get)));
        return *this;
    }
    // An owned object whose own properties are set with dotted names ("Font.Name").
    // `assign` (optional) takes another object for the property, written by name.
    template <class G, class A = std::nullptr_t>
    PublishedProperties& Object(const char* name, const char* className, G get, A assign = nullptr)
    {
        table_.Owned(name, className, propertyaccess::Reader<C, TObject*, TObject*>(std::move(get)),
                     propertyaccess::Writer<C, TObject*, TObject*>(std::move(assign)));
        return *this;
    }
    // An event bound to the form's handler of the named method.
    // `get` (optional) reads the handler back, for reading by name.
    template <class Event, class F, class G = std::nullptr_t>
    PublishedProperties& Handler(const char* name, F f, G get = nullptr)
    {
        table_.Handler(name, typeid(Event),
                     propertyaccess::EventWriter<Event>(propertyaccess::Writer<C, const Event&, const Event&>(std::move(f))),
                     propertyaccess::EventReader<Event>(propertyaccess::Reader<C, Event, Event>(std::move(get))));
        return *this;
    }
    // A property naming another component of the form, of class T, that the description made
    // before this one (report definitions name what they set up first); `kind` words the error
    // for any other name ("a data set"). By name, a component of another class is ignored.
    template <class T, class F, class G>
    PublishedProperties& Reference(const char* name, F f, G get, const char* kind = "a component")
    {
        table_.Reference(name, &propertyaccess::IsA<T>,
                         propertyaccess::ReferenceWriter<T>(propertyaccess::Writer<C, T*, T*>(std::move(f))),
                         propertyaccess::Reader<C, TComponent*, T*>(std::move(get)), kind);
        return *this;
    }
    // Properties kept in a plain data member, read and written there.
    PublishedProperties& IntField(const char* name, int C::*m)
    {
        table_.Integer(name, propertyaccess::MemberWriter<C, long long>(m), propertyaccess::MemberReader<C, long long>(m));
        return *this;
    }
    PublishedProperties& BoolField(const char* name, bool C::*m)
    {
        table_.Boolean(name, propertyaccess::MemberWriter<C, long long>(m), propertyaccess::MemberReader<C, long long>(m));
        return *this;
    }
    PublishedProperties& StrField(const char* name, UnicodeString C::*m)
    {
        table_.Text(name, propertyaccess::MemberWriter<C, const UnicodeString&>(m),
                    propertyaccess::MemberReader<C, UnicodeString>(m));
        return *this;
    }
    PublishedProperties& ColorField(const char* name, TColor C::*m)
    {
        table_.Colour(name, propertyaccess::MemberWriter<C, long long>(m), propertyaccess::MemberReader<C, long long>(m));
        return *this;
    }
    template <class E>
    PublishedProperties& EnumField(const char* name, const std::vector<std::pair<const char*, E>>& names, E C::*m)
    {
        table_.Enumeration(name, propertyaccess::ValueNames(names), propertyaccess::MemberWriter<C, long long>(m), false,
                           propertyaccess::MemberReader<C, long long>(m));
        return *this;
    }
    template <class Event>
    PublishedProperties& HandlerField(const char* name, Event C::*m)
    {
        table_.Handler(name, typeid(Event), propertyaccess::EventWriter<Event>(propertyaccess::MemberWriter<C, const Event&>(m)),
                     propertyaccess::EventReader<Event>(propertyaccess::MemberReader<C, Event>(m)));
        return *this;
    }
    // A property that is read and deliberately not kept (kept only by the form designer).
    PublishedProperties& Ignored(const char* name)
    {
        table_.Ignored(name);
        return *this;
    }

private:
    static bool fits(const TObject* o) { return dynamic_cast<const C*>(o) != nullptr; }
    PropertyTable table_;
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
