/*
 * Parses the text form of a form description by recursive descent into the same FormObject tree
 * that the binary reader builds. ParseFormText runs one Parser over the text, where parseObject,
 * parseProperty and parseValue call each other as the nesting of the text demands. They share a
 * position, a line counter and a nesting depth; position and line have to move together, also when
 * the parser steps back after looking ahead. The first fault throws EFormError with the file name
 * and the current line, and no partial tree is returned.
 */
#include "FormParser.h"

#include "FormBinary.h"

namespace {

// Holds the text by reference, so the string must live as long as the parser.
class Parser {
public:
    Parser(const QString& text, const QString& file) : s_(text), file_(file) {}

    FormObject parseRoot()
    {
        skipSpace();
        FormObject root = parseObject();
        skipSpace();
        if (pos_ < s_.size())
            fail(QStringLiteral("text after the end of the form"));
        return root;
    }

private:
    [[noreturn]] void fail(const QString& what) const { throw EFormError(QStringLiteral("%1:%2: %3").arg(file_).arg(line_).arg(what)); }

    // Gives a null character at the end of the text. That matches no token, so loops and checks
    // built on peek() stop there without a bounds test of their own.
    QChar peek() const { return pos_ < s_.size() ? s_[pos_] : QChar(); }
    // Does not test for the end: call it only after peek() or a comparison with the size has shown
    // that a character is left. Characters are consumed here alone, which keeps line_ right.
    QChar get()
    {
        const QChar c = s_[pos_++];
        if (c == u'\n')
            ++line_;
        return c;
    }
    // Also passes over U+FEFF, so a byte-order mark left in the decoded text does no harm.
    void skipSpace()
    {
        while (pos_ < s_.size() && (s_[pos_].isSpace() || s_[pos_] == u'\xFEFF'))
            get();
    }
    static bool identStart(QChar c) { return c.isLetter() || c == u'_'; }
    static bool identChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }
    // Not through isxdigit: a Latin-1 letter would reach it as a negative char.
    static bool hexDigit(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    }

    // Skips blanks before the name but none after it, so callers see the character that directly
    // follows.
    QString ident()
    {
        skipSpace();
        if (!identStart(peek()))
            fail(QStringLiteral("a name was expected"));
        const int start = pos_;
        while (identChar(peek()))
            get();
        return s_.mid(start, pos_ - start);
    }
    // Reads names such as Font.Name. A blank before a dot ends the name, whereas one after the dot
    // is skipped by ident().
    QString dottedIdent()
    {
        QString name = ident();
        while (peek() == u'.') {
            get();
            name += u'.' + ident();
        }
        return name;
    }
    void expect(QChar c)
    {
        skipSpace();
        if (peek() != c)
            fail(QStringLiteral("\"%1\" was expected").arg(c));
        get();
    }
    bool isKeyword(const QString& word, const char* keyword) const { return word.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0; }

    // Counts one level of nesting for its lifetime; a description nested deeper than any form
    // is refused before the recursion could exhaust the stack.
    class Nesting {
    public:
        explicit Nesting(Parser& parser) : parser_(parser)
        {
            // The root object counts as level 1 and level 64 is the last one allowed, the same
            // limit as in the binary reader. When this throws, the destructor does not run and
            // depth_ stays raised, which does not matter because the exception ends the parse.
            if (++parser_.depth_ > MaxFormNesting)
                parser_.fail(QStringLiteral("objects or values are nested too deeply"));
        }
        ~Nesting() { --parser_.depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& parser_;
    };

    // Accepts "object Name: Class" and "object Class"; in the second form the name stays empty.
    // The three opening keywords are treated alike, and the tree does not record which one was
    // used.
    FormObject parseObject()
    {
        const Nesting nesting(*this);
        FormObject obj;
        obj.line = line_;
        const QString keyword = ident();
        if (!isKeyword(keyword, "object") && !isKeyword(keyword, "inherited") && !isKeyword(keyword, "inline"))
            fail(QStringLiteral("\"object\" was expected"));
        const QString first = ident();
        skipSpace();
        if (peek() == u':') {
            get();
            obj.name = first;
            obj.className = ident();
        } else {
            obj.className = first;
        }
        skipSpace();
        if (peek() == u'[') {  // an index of inherited forms: not needed here
            while (pos_ < s_.size() && peek() != u']')
                get();
            expect(u']');
        }
        for (;;) {
            skipSpace();
            if (pos_ >= s_.size())
                fail(QStringLiteral("\"end\" of %1 is missing").arg(obj.name.isEmpty() ? obj.className : obj.name));
            // The first word decides what follows: "end" closes the object, an opening keyword
            // starts a child, anything else is a property. For the last two the parser goes back
            // to the start of the word, because parseObject and parseProperty read it themselves.
            // A property name therefore cannot begin with one of these keywords as its first part.
            const int save = pos_, saveLine = line_;
            const QString word = ident();
            if (isKeyword(word, "end"))
                return obj;
            if (isKeyword(word, "object") || isKeyword(word, "inherited") || isKeyword(word, "inline")) {
                pos_ = save;
                line_ = saveLine;
                obj.children.push_back(parseObject());
                continue;
            }
            pos_ = save;
            line_ = saveLine;
            obj.properties.push_back(parseProperty());
        }
    }

    FormProperty parseProperty()
    {
        FormProperty p;
        skipSpace();
        // Taken after the blanks are skipped, so it is the line of the name even when the value
        // starts further down.
        p.line = line_;
        p.name = dottedIdent();
        expect(u'=');
        p.value = parseValue();
        return p;
    }

    // The first character alone picks the kind of value, and each branch consumes its own closing
    // mark. Values inside lists and collections come back through here, so each such level counts
    // towards the nesting limit.
    FormValue parseValue()
    {
        const Nesting nesting(*this);
        skipSpace();
        const QChar c = peek();
        FormValue v;
        if (c == u'\'' || c == u'#') {
            v.kind = FormValue::String;
            v.text = parseString();
            for (;;) {  // 'a' + 'b' across lines
                // Looks past blanks and line breaks for a "+". Without one, position and line go
                // back to the end of the string, so the blanks are left for the caller.
                const int save = pos_, saveLine = line_;
                skipSpace();
                if (peek() != u'+') {
                    pos_ = save;
                    line_ = saveLine;
                    break;
                }
                get();
                skipSpace();
                v.text += parseString();
            }
        } else if (c == u'-' || c == u'+' || c.isDigit() || c == u'$') {
            parseNumber(&v);
        } else if (c == u'[') {
            get();
            v.kind = FormValue::Set;
            skipSpace();
            // Members are single names without dots. [fsBold, fsItalic] gives two entries, []
            // gives none, and a comma right before the bracket is accepted. At the end of the text
            // ident() fails, so the loop cannot run on.
            while (peek() != u']') {
                v.set << ident();
                skipSpace();
                if (peek() == u',')
                    get();
                else if (peek() != u']')
                    fail(QStringLiteral("\",\" or \"]\" was expected in a set"));
                skipSpace();
            }
            get();
        } else if (c == u'(') {
            get();
            v.kind = FormValue::List;
            // Elements are separated by blanks alone, and each may be of a different kind, another
            // list included.
            for (;;) {
                skipSpace();
                if (peek() == u')') {
                    get();
                    break;
                }
                if (pos_ >= s_.size())
                    fail(QStringLiteral("\")\" was expected"));
                v.list.push_back(parseValue());
            }
        } else if (c == u'{') {
            get();
            v.kind = FormValue::Binary;
            QByteArray hex;
            for (;;) {
                if (pos_ >= s_.size())
                    fail(QStringLiteral("\"}\" was expected"));
                const QChar h = get();
                if (h == u'}')
                    break;
                if (h.isSpace())
                    continue;
                // Checked digit by digit because QByteArray::fromHex skips characters that are not
                // hexadecimal without reporting them.
                if (!hexDigit(h))
                    fail(QStringLiteral("binary data holds \"%1\"").arg(h));
                hex += char(h.toLatin1());
            }
            // Two digits make one byte, so "0A FF" gives two bytes and "0A F" is refused.
            if (hex.size() % 2)
                fail(QStringLiteral("binary data has an odd number of digits"));
            v.binary = QByteArray::fromHex(hex);
        } else if (c == u'<') {
            get();
            v.kind = FormValue::Collection;
            for (;;) {
                skipSpace();
                if (peek() == u'>') {
                    get();
                    break;
                }
                const QString word = ident();
                if (!isKeyword(word, "item"))
                    fail(QStringLiteral("\"item\" was expected"));
                std::vector<FormProperty> item;
                for (;;) {
                    skipSpace();
                    // The same look-ahead as in parseObject: "end" closes the item, and any other
                    // word is given back to parseProperty.
                    const int save = pos_, saveLine = line_;
                    const QString next = ident();
                    if (isKeyword(next, "end"))
                        break;
                    pos_ = save;
                    line_ = saveLine;
                    item.push_back(parseProperty());
                }
                v.items.push_back(std::move(item));
            }
        } else if (identStart(c)) {
            v.kind = FormValue::Ident;
            v.text = dottedIdent();
        } else {
            fail(QStringLiteral("a value was expected"));
        }
        return v;
    }

    // Joins quoted pieces and character codes that touch each other: 'It''s'#33 gives It's!
    // because a doubled quote stands for one quote and #33 is the exclamation mark. A blank ends
    // the run.
    QString parseString()
    {
        QString out;
        for (;;) {
            const QChar c = peek();
            if (c == u'\'') {
                get();
                for (;;) {
                    // A quoted piece has to close on its own line; longer text is continued with
                    // "+" or with character codes.
                    if (pos_ >= s_.size() || peek() == u'\n')
                        fail(QStringLiteral("the string is not closed"));
                    const QChar ch = get();
                    if (ch == u'\'') {
                        if (peek() == u'\'') {
                            get();
                            out += u'\'';
                            continue;
                        }
                        break;
                    }
                    out += ch;
                }
            } else if (c == u'#') {
                get();
                const int start = pos_;
                while (peek().isDigit())
                    get();
                bool ok = false;
                const uint code = s_.mid(start, pos_ - start).toUInt(&ok);
                // Covers a "#" without digits as well as codes that do not fit one UTF-16 unit.
                if (!ok || code > 0xFFFF)
                    fail(QStringLiteral("a character code was expected after \"#\""));
                out += QChar(char16_t(code));
            } else {
                return out;
            }
        }
    }

    // Reads an optional sign, then either "$" with hexadecimal digits or a decimal number: $FF
    // gives 255 and -$10 gives -16.
    void parseNumber(FormValue* v)
    {
        const int start = pos_;
        if (peek() == u'-' || peek() == u'+')
            get();
        if (peek() == u'$') {
            get();
            const int digits = pos_;
            while (hexDigit(peek()))
                get();
            bool ok = false;
            v->kind = FormValue::Integer;
            // Read as unsigned so that all 64 bits can be written: $FFFFFFFFFFFFFFFF becomes -1.
            // More bits than that, or no digits at all, leave ok false.
            v->integer = qlonglong(s_.mid(digits, pos_ - digits).toULongLong(&ok, 16));
            if (!ok)
                fail(QStringLiteral("a hexadecimal number was expected"));
            if (s_[start] == u'-')
                v->integer = -v->integer;
            return;
        }
        bool isFloat = false;
        // A sign belongs to the number only right after an e, so 1.5E-3 is one token while 5-3
        // stops before the minus. A dot or an e makes the value a float, even in 1E3.
        while (peek().isDigit() || peek() == u'.' || peek() == u'e' || peek() == u'E' ||
               ((peek() == u'-' || peek() == u'+') && (s_[pos_ - 1] == u'e' || s_[pos_ - 1] == u'E'))) {
            if (!peek().isDigit())
                isFloat = true;
            get();
        }
        const QString text = s_.mid(start, pos_ - start);
        bool ok = false;
        if (isFloat) {
            v->kind = FormValue::Float;
            // Needs a variable of its own, since end points into this buffer and is read after the
            // conversion.
            const QByteArray latin = text.toLatin1();
            const char* end = nullptr;
            v->real = CStrToLongDouble(latin.constData(), &end);
            // The conversion must have used the whole token; characters left over make it a fault
            // instead of a shortened number.
            ok = end && *end == '\0';
        } else {
            v->kind = FormValue::Integer;
            // A number outside the signed 64-bit range fails here and is reported, not wrapped.
            v->integer = text.toLongLong(&ok);
        }
        if (!ok)
            fail(QStringLiteral("\"%1\" is not a number").arg(text));
    }

    const QString& s_;
    QString file_;
    int pos_ = 0;
    int line_ = 1;
    int depth_ = 0;
};

} // namespace

FormObject ParseFormText(const QString& text, const QString& fileName)
{
    return Parser(text, fileName).parseRoot();
}
