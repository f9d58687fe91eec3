/*
 * Builds the table that tells how each property of a class is set from a form description and, for
 * most kinds, read and written directly. Each method makes or finds an entry in info_.properties
 * under the lower-case name, stores typed accessors in it, and passes describe a function that
 * checks the kind of a parsed FormValue before calling the writer. describe puts the class check
 * in front of that function and stores the result as p.set. The checks report through ctx.Fail and
 * rely on it not returning, since the lines after it use the value.
 */
#include "ClassRegistry.h"

PropertyInfo& PropertyTable::fresh(const char* name, TPropertyKind kind)
{
    // Lower case makes lookup independent of spelling: "TabOrder" and "taborder" share one entry.
    // Lookups must lower the name the same way.
    PropertyInfo& p = info_.properties[QString::fromLatin1(name).toLower()];
    // Describing a name again starts from an empty entry, so no accessor of the earlier kind stays
    // behind.
    p = PropertyInfo();
    p.kind = kind;
    return p;
}

void PropertyTable::describe(PropertyInfo& p, std::function<void(TObject*, const FormValue&, const FormLoadContext&)> read)
{
    // The function keeps its own copy of fits_. Only p.set makes this check; setOrdinal and the
    // other direct setters go straight to the writer, so their caller must pass an object of the
    // right class.
    p.set = [fits = fits_, read = std::move(read)](TObject* o, const FormValue& v, const FormLoadContext& ctx) {
        if (!fits(o))
            ctx.Fail(QStringLiteral("the property does not belong to this object's class"));
        read(o, v, ctx);
    };
}

// Shared by the kinds whose value travels as a whole number. It leaves p.set empty; the caller
// adds that through describe.
PropertyInfo& PropertyTable::ordinal(const char* name, TOrdinalKind kind, TOrdinalWriter write, TOrdinalReader read)
{
    PropertyInfo& p = fresh(name, TPropertyKind::Ordinal);
    p.ordinalKind = kind;
    p.setOrdinal = std::move(write);
    p.getOrdinal = std::move(read);
    return p;
}

void PropertyTable::Integer(const char* name, TOrdinalWriter write, TOrdinalReader read)
{
    // write is copied into both the entry and the lambda, not moved: the two arguments may be
    // evaluated in either order, and a move could leave the other with an empty function.
    describe(ordinal(name, TOrdinalKind::Integer, write, std::move(read)),
             [write](TObject* o, const FormValue& v, const FormLoadContext& ctx) {
                 if (v.kind != FormValue::Integer)
                     ctx.Fail(QStringLiteral("a whole number was expected"));
                 write(o, v.integer);
             });
}

void PropertyTable::Real(const char* name, std::function<void(TObject*, long double)> write,
                         std::function<long double(TObject*)> read)
{
    PropertyInfo& p = fresh(name, TPropertyKind::Float);
    p.setFloat = write;
    p.getFloat = std::move(read);
    describe(p, [write](TObject* o, const FormValue& v, const FormLoadContext& ctx) {
        // A whole number is accepted too, so 12 works as well as 12.0. Form values reach the
        // writer with the precision of a double, while setFloat passes a long double through.
        if (v.kind == FormValue::Integer)
            write(o, static_cast<double>(v.integer));
        else if (v.kind == FormValue::Float)
            write(o, static_cast<double>(v.real));
        else
            ctx.Fail(QStringLiteral("a number was expected"));
    });
}

void PropertyTable::Boolean(const char* name, TOrdinalWriter write, TOrdinalReader read)
{
    describe(ordinal(name, TOrdinalKind::Boolean, write, std::move(read)),
             [write](TObject* o, const FormValue& v, const FormLoadContext& ctx) {
                 // Only the two words count, in any case; the numbers 0 and 1 are refused here,
                 // though setOrdinal takes numbers.
                 if (v.kind == FormValue::Ident && v.text.compare(u"True", Qt::CaseInsensitive) == 0)
                     write(o, 1);
                 else if (v.kind == FormValue::Ident && v.text.compare(u"False", Qt::CaseInsensitive) == 0)
                     write(o, 0);
                 else
                     ctx.Fail(QStringLiteral("True or False was expected"));
             });
}

void PropertyTable::Text(const char* name, std::function<void(TObject*, const UnicodeString&)> write,
                         std::function<UnicodeString(TObject*)> read)
{
    PropertyInfo& p = fresh(name, TPropertyKind::String);
    p.setString = write;
    p.getString = std::move(read);
    describe(p, [write](TObject* o, const FormValue& v, const FormLoadContext& ctx) {
        if (v.kind != FormValue::String)
            ctx.Fail(QStringLiteral("a string was expected"));
        write(o, v.text);
    });
}

void PropertyTable::Colour(const char* name, TOrdinalWriter write, TOrdinalReader read)
{
    describe(ordinal(name, TOrdinalKind::Color, write, std::move(read)),
             [write](TObject* o, const FormValue& v, const FormLoadContext& ctx) {
                 TColor color = 0;
                 // IdentToColor is tried for identifiers only and fills color when it knows the
                 // name; a value of another kind fails without a lookup.
                 if (v.kind == FormValue::Integer)
                     color = TColor(v.integer);
                 else if (v.kind != FormValue::Ident || !IdentToColor(v.text, &color))
                     ctx.Fail(QStringLiteral("a colour was expected"));
                 write(o, color);
             });
}

void PropertyTable::Enumeration(const char* name, std::vector<std::pair<QString, long long>> names, TOrdinalWriter write,
                                bool numbers, TOrdinalReader read)
{
    PropertyInfo& p = ordinal(name, TOrdinalKind::Enumeration,
            [names, write, numbers](TObject* o, long long v) {
                // Starts true when plain numbers are allowed, which lets every value through.
                // Otherwise a value without a name is dropped silently: with names for 0 and 2,
                // setting 1 writes nothing.
                bool named = numbers;
                for (const auto& entry : names)
                    named = named || entry.second == v;
                if (named)
                    write(o, v);
            },
            std::move(read));
    // Has to come before the next statement, which moves names away.
    p.valueNames = names;
    describe(p, [names = std::move(names), write, numbers](TObject* o, const FormValue& v, const FormLoadContext& ctx) {
        // Numbers from a form are not compared with the names, just as in the direct setter.
        if (numbers && v.kind == FormValue::Integer) {
            write(o, v.integer);
            return;
        }
        if (v.kind == FormValue::Ident) {
            for (const auto& [n, e] : names) {
                if (v.text.compare(n, Qt::CaseInsensitive) == 0) {
                    write(o, e);
                    return;
                }
            }
        }
        ctx.Fail(QStringLiteral("\"%1\" is not a value of this property").arg(v.text));
    });
}

void PropertyTable::MemberSet(const char* name, std::vector<std::pair<QString, long long>> names, TOrdinalWriter write,
                              TOrdinalReader read)
{
    PropertyInfo& p = ordinal(name, TOrdinalKind::Set,
            [names, write](TObject* o, long long v) {
                // The second part of each entry is a bit position, not a mask, and must fit within
                // a long long. Bits without a name are cleared: with positions 0, 1 and 3 named,
                // 14 (bits 1, 2 and 3) is written as 10.
                long long bits = 0;
                for (const auto& entry : names)
                    if ((v >> static_cast<unsigned>(entry.second)) & 1)
                        bits |= 1LL << static_cast<unsigned>(entry.second);
                write(o, bits);
            },
            std::move(read));
    p.valueNames = names;
    describe(p, [names = std::move(names), write](TObject* o, const FormValue& v, const FormLoadContext& ctx) {
        if (v.kind != FormValue::Set)
            ctx.Fail(QStringLiteral("a set in brackets was expected"));
        // Members at positions 1 and 3 give 2 | 8 = 10. Empty brackets write 0, and naming a
        // member twice changes nothing.
        long long bits = 0;
        for (const QString& member : v.set) {
            bool found = false;
            for (const auto& [n, e] : names) {
                if (member.compare(n, Qt::CaseInsensitive) == 0) {
                    bits |= 1LL << static_cast<unsigned>(e);
                    found = true;
                }
            }
            // One unknown member fails the whole set before the writer is called, so the object
            // keeps its old value.
            if (!found)
                ctx.Fail(QStringLiteral("\"%1\" is not a member of this set").arg(member));
        }
        write(o, bits);
    });
}

void PropertyTable::Bytes(const char* name, std::function<void(TObject*, const QByteArray&)> write,
                          std::function<QByteArray(TObject*)> read)
{
    // This kind gets no direct setter, so p.set is the one way to write it, and write can be moved
    // into the lambda.
    PropertyInfo& p = fresh(name, TPropertyKind::Binary);
    p.getBinary = std::move(read);
    describe(p, [write = std::move(write)](TObject* o, const FormValue& v, const FormLoadContext& ctx) {
        if (v.kind != FormValue::Binary)
            ctx.Fail(QStringLiteral("binary data in braces was expected"));
        write(o, v.binary);
    });
}

void PropertyTable::Lines(const char* name, std::function<void(TObject*, const QStringList&)> write,
                          std::function<QStringList(TObject*)> read)
{
    PropertyInfo& p = fresh(name, TPropertyKind::Strings);
    p.setStrings = write;
    p.getStrings = std::move(read);
    describe(p, [write](TObject* o, const FormValue& v, const FormLoadContext& ctx) {
        if (v.kind != FormValue::List)
            ctx.Fail(QStringLiteral("a list of strings in parentheses was expected"));
        // The lines are gathered first, so an item that is not a string fails before the object is
        // touched. An empty list still reaches the writer.
        QStringList lines;
        for (const FormValue& item : v.list) {
            if (item.kind != FormValue::String)
                ctx.Fail(QStringLiteral("a string was expected"));
            lines << item.text;
        }
        write(o, lines);
    });
}

void PropertyTable::Owned(const char* name, const char* className, std::function<TObject*(TObject*)> object,
                          std::function<void(TObject*, TObject*)> assign)
{
    // describe is not called here, so p.set stays empty. The entry gives access to the object
    // through p.object and replaces it through setObject; code that walks the table must look at
    // the kind before calling p.set.
    PropertyInfo& p = fresh(name, TPropertyKind::Object);
    p.object = std::move(object);
    p.objectClass = QLatin1String(className);
    p.setObject = std::move(assign);
}

void PropertyTable::Handler(const char* name, const std::type_info& type,
                            std::function<void(TObject*, const std::any&)> write, std::function<std::any(TObject*)> read)
{
    PropertyInfo& p = fresh(name, TPropertyKind::Event);
    p.eventType = &type;
    p.setEvent = write;
    p.getEvent = std::move(read);
    const QString property = QLatin1String(name);
    // The reference to type outlives this call because type_info objects from typeid last until
    // the program ends. The name is copied into property for the message.
    describe(p, [write, property, &type](TObject* o, const FormValue& v, const FormLoadContext& ctx) {
        if (v.kind != FormValue::Ident)
            ctx.Fail(QStringLiteral("a handler name was expected"));
        // Without a form there is nothing to look in, and the handler counts as unknown.
        const std::any* handler = ctx.form ? ctx.form->FindHandler(v.text) : nullptr;
        if (!handler)
            ctx.Fail(QStringLiteral("unknown handler %1").arg(v.text));
        // std::any remembers the exact type put in, so a handler stored as a different callable
        // type is refused even when its parameters match.
        if (handler->type() != type)
            ctx.Fail(QStringLiteral("handler %1 does not fit the event %2").arg(v.text, property));
        write(o, *handler);
    });
}

void PropertyTable::Reference(const char* name, bool (*takes)(const TComponent*), std::function<void(TObject*, TComponent*)> write,
                              std::function<TComponent*(TObject*)> read, const char* kind)
{
    PropertyInfo& p = fresh(name, TPropertyKind::Component);
    p.getComponent = std::move(read);
    p.setComponent = write;
    // kind is captured as a bare pointer, so the text must live as long as the entry, as a string
    // literal does.
    describe(p, [write, takes, kind](TObject* o, const FormValue& v, const FormLoadContext& ctx) {
        if (v.kind != FormValue::Ident)
            ctx.Fail(QStringLiteral("a component name was expected"));
        TComponent* found = ctx.form ? ctx.form->FindComponent(v.text) : nullptr;
        // takes sees only components that were found. kind completes the message: "a menu" gives
        // "X is not a menu of this form made before this one".
        if (!found || !takes(found))
            ctx.Fail(QStringLiteral("%1 is not %2 of this form made before this one").arg(v.text, QLatin1String(kind)));
        write(o, found);
    });
}

void PropertyTable::Ignored(const char* name)
{
    // Does not go through fresh: an entry already described keeps its kind and direct accessors,
    // and only p.set is replaced. The value is dropped whatever its kind, but the class check in
    // describe still applies.
    describe(info_.properties[QString::fromLatin1(name).toLower()], [](TObject*, const FormValue&, const FormLoadContext&) {});
}
