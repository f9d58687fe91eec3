/*
 * Turns RTF bytes into the blocks and formatted runs of a QTextDocument in one pass, with no tree
 * in between. ReadRtf empties the document and runs an RtfParser, which keeps a stack of group
 * states, copied at "{" and dropped at "}", and treats text and control words by the destination
 * of the top state. Body text passes through two buffers: bytes_ collects raw bytes to decode
 * together, and run_ collects decoded text of one format until the cursor inserts it. To keep the
 * text in order, bytes_ must be flushed into run_ before run_ goes into the document. Fonts and
 * colours are looked up when a run is inserted, so their tables have to come before the text that
 * uses them.
 */
#include "RtfReader.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/CodePageConvert.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iconv.h>
#include <map>
#include <string_view>
#include <vector>

namespace {

// Largest indent or spacing taken, in twips (22 inches): larger values are damage, not layout.
constexpr int MaxTwips = 31680;
// Largest font size taken, in half points.
constexpr int MaxHalfPoints = 3276;

// Used until \ansicpg names another page, and again by the decoder when iconv cannot open the page
// asked for.
constexpr int AnsiCodePage = 1252;

// The code page a font's character set writes its bytes in (0, the document's, when the set
// names none or the OEM set). A symbol font's bytes are taken as they are.
int codePageOfCharset(int charset)
{
    const UINT page = CharsetToCodePage(charset);
    if (page == CP_SYMBOL)
        return AnsiCodePage;
    return page == CP_OEMCP ? 0 : int(page);
}

// Converts bytes of one code page to UTF-16; a byte sequence the code page lacks gives "?".
class ByteDecoder {
public:
    ByteDecoder() = default;
    ByteDecoder(const ByteDecoder&) = delete;
    ByteDecoder& operator=(const ByteDecoder&) = delete;
    ~ByteDecoder()
    {
        for (auto& [page, cd] : handles_)
            if (cd != iconv_t(-1))
                iconv_close(cd);
    }

    // Pages 932 and 65001 have their own paths and the rest go through iconv. A page iconv does
    // not know is read as 1252, and as Latin-1 if that cannot be opened either.
    QString Decode(const QByteArray& bytes, int codePage)
    {
        if (codePage == 932) {
            // The system's own conversion, so that the yen byte and the vendor characters read
            // as everywhere else in the program.
            const int n = MultiByteToWideChar(CP_SHIFT_JIS, 0, bytes.constData(), int(bytes.size()), nullptr, 0);
            QString out(n, Qt::Uninitialized);
            MultiByteToWideChar(CP_SHIFT_JIS, 0, bytes.constData(), int(bytes.size()),
                                reinterpret_cast<char16_t*>(out.data()), n);
            return out;
        }
        if (codePage == 65001)
            return QString::fromUtf8(bytes);
        iconv_t cd = handle(codePage);
        if (cd == iconv_t(-1))
            cd = handle(AnsiCodePage);
        if (cd == iconv_t(-1))
            return QString::fromLatin1(bytes);
        // The handle is shared by all calls for this page, so it is put back to its initial state
        // before new input.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        QString out;
        out.reserve(bytes.size());
        // The size is only a good guess: when the output does not fit, iconv stops with E2BIG and
        // the loop goes on from where the input stands, filling the buffer from its start again.
        std::vector<char16_t> buffer(size_t(bytes.size()) * 2 + 4);
        char* in = const_cast<char*>(bytes.constData());
        size_t inLeft = size_t(bytes.size());
        while (inLeft > 0) {
            char* outPtr = reinterpret_cast<char*>(buffer.data());
            size_t outLeft = buffer.size() * sizeof(char16_t);
            const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
            // What was converted before a stop is added first, so a "?" lands in its right place:
            // in page 1252 the bytes 41 81 give "A", then "?" for 81, which that page leaves
            // undefined.
            out.append(reinterpret_cast<const QChar*>(buffer.data()),
                       qsizetype((buffer.size() * sizeof(char16_t) - outLeft) / sizeof(char16_t)));
            if (r == size_t(-1) && errno != E2BIG) {
                // A byte the code page lacks (or a sequence cut short): one "?" for it.
                out.append(QLatin1Char('?'));
                ++in;
                --inLeft;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

private:
    // Opens a page's converter on first use and keeps the result, failures included, so an unknown
    // page is not tried again for each piece of text.
    iconv_t handle(int codePage)
    {
        auto it = handles_.find(codePage);
        if (it != handles_.end())
            return it->second;
        const QByteArray name = codePage == 10000 ? QByteArray("MACINTOSH") : "CP" + QByteArray::number(codePage);
        // The byte order is named because plain "UTF-16" may put a byte order mark before the
        // text. The caller reads the result as char16_t, which needs a little-endian machine.
        iconv_t cd = iconv_open("UTF-16LE", name.constData());
        handles_[codePage] = cd;
        return cd;
    }

    std::map<int, iconv_t> handles_;
};

enum class Destination { Body, FontTable, ColorTable, Skip };

// Character formatting in force. Two equal states share one run, so a new field takes part in
// splitting runs through the defaulted comparison, but charFormat has to be taught to use it.
struct CharState {
    bool bold = false, italic = false, underline = false, strike = false, hidden = false;
    int halfPoints = 24;
    int font = -1;       // font table number; -1 the document's default font
    int color = 0;       // colour table index; 0 the automatic colour
    int highlight = 0;   // colour table index; 0 none
    friend bool operator==(const CharState&, const CharState&) = default;
};

// Paragraph formatting in force, with distances in twips. The first-line indent counts from the
// left margin and may be negative, which makes a hanging indent.
struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    int left = 0, right = 0, first = 0, before = 0, after = 0;
};

// What a closing brace restores. A setting that ends with its group belongs here; one kept in the
// parser itself outlives the group.
struct GroupState {
    Destination dest = Destination::Body;
    CharState chars;
    ParaState para;
    int uc = 1;
};

struct FontEntry {
    QString name;
    int codePage = 0;  // 0: the document's
    // Name bytes wait here undecoded, since a character may take several bytes and they arrive one
    // at a time.
    QByteArray pendingName;
};

// Good for one Run: the position and the tables are not reset. It refers to the input without
// copying it, so the bytes must outlive the parser.
class RtfParser {
public:
    RtfParser(const QByteArray& rtf, QTextDocument* document) : in_(rtf), cursor_(document) {}

    void Run()
    {
        // One edit for the whole text: the document tells its listeners once, at the end.
        cursor_.beginEditBlock();
        // A destructor closes the edit block, so that it is closed also when the nesting limit
        // throws, before ReadRtf clears the document.
        struct EditBlockEnd {
            QTextCursor& cursor;
            ~EditBlockEnd() { cursor.endEditBlock(); }
        } editBlockEnd{cursor_};
        stack_.push_back(GroupState{});
        const qsizetype n = in_.size();
        while (pos_ < n) {
            const char c = in_[pos_++];
            switch (c) {
            case '{':
                if (int(stack_.size()) >= RtfMaxNesting)
                    throw ERtfError(QStringLiteral("The rich text nests its groups deeper than %1 levels; it is not read.").arg(RtfMaxNesting));
                endSkip();
                // The inner group starts with its parent's destination too, so groups nested in a
                // skipped one are skipped as well.
                stack_.push_back(stack_.back());
                break;
            case '}':
                endSkip();
                closeGroup();
                break;
            case '\\':
                controlWord();
                break;
            // Bare line ends only wrap the source text. They neither show nor count as fallback
            // characters.
            case '\r':
            case '\n':
                break;
            case '\t':
                textChar(u'\t');
                break;
            default:
                // Without the cast, bytes from 0x80 up would be negative where char is signed, and
                // accented letters would be dropped as control characters.
                if (static_cast<unsigned char>(c) >= 0x20)
                    textByte(c);
                break;
            }
        }
        finish();
    }

private:
    // The stack always holds at least the outermost state: Run pushes it and closeGroup never pops
    // it. The reference is good only until the next push or pop.
    GroupState& state() { return stack_.back(); }

    void closeGroup()
    {
        if (stack_.size() <= 1)
            return;  // an unbalanced closing brace: read on in the outermost group
        flushBytes();
        const Destination closing = stack_.back().dest;
        stack_.pop_back();
        // A nested skipped group, as in "{\f0{\*\panose 02}Arial;}", closes as Skip and so leaves
        // the entry open for the name that follows it.
        if (closing == Destination::FontTable)
            endFontEntry();  // an entry group may end without its ";"
    }

    // -- Control words ---------------------------------------------------------------------

    void controlWord()
    {
        const qsizetype n = in_.size();
        if (pos_ >= n)
            return;
        const char c = in_[pos_];
        if (!isLetter(c)) {
            ++pos_;
            controlSymbol(c);
            return;
        }
        const qsizetype start = pos_;
        while (pos_ < n && isLetter(in_[pos_]) && pos_ - start < 32)
            ++pos_;
        const QByteArrayView word(in_.constData() + start, pos_ - start);
        while (pos_ < n && isLetter(in_[pos_]))
            ++pos_;  // a word longer than any known is not one of them
        bool hasParam = false;
        long long value = 0;
        bool negative = false;
        // A hyphen is a sign only when a digit follows; otherwise it stays in the input as text.
        if (pos_ < n && in_[pos_] == '-' && pos_ + 1 < n && isDigit(in_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        while (pos_ < n && isDigit(in_[pos_])) {
            hasParam = true;
            // Stops growing once past INT_MAX but still eats the digits. The last step starts
            // below INT_MAX, so ten times it fits a long long, and the clamp below makes the
            // negation fit an int.
            if (value < INT_MAX)
                value = value * 10 + (in_[pos_] - '0');
            ++pos_;
        }
        if (pos_ < n && in_[pos_] == ' ')
            ++pos_;
        value = std::min<long long>(value, INT_MAX);
        const int param = negative ? -int(value) : int(value);
        word_ = word;
        apply(param, hasParam);
    }

    // The length is compared first: nearly every word differs from nearly every name in it, and
    // a control word is looked up against dozens of names.
    template <std::size_t N>
    bool is(const char (&name)[N]) const
    {
        return word_.size() == qsizetype(N - 1) && std::memcmp(word_.data(), name, N - 1) == 0;
    }

    void apply(int param, bool hasParam)
    {
        GroupState& s = state();
        // Handled even in skipped groups, because the data may hold braces and backslashes that
        // would upset the group stack if parsed. The length is cut to what is left of the input.
        if (is("bin")) {
            // Binary data: skipped whole, whatever group it is in.
            const qsizetype skip = std::clamp<qsizetype>(hasParam ? param : 0, 0, in_.size() - pos_);
            pos_ += skip;
            // The word and its data together count as one fallback character.
            countSkipped();
            return;
        }
        if (s.dest == Destination::Skip)
            return;
        if (is("u")) {
            // Writers give the number as a signed 16-bit value, so codes above 32767 come
            // negative: -3913 + 65536 = 61623, which is 0xF0B7. A character outside the basic
            // plane comes as two such words, one per surrogate.
            const int code = param < 0 ? param + 65536 : param;
            flushBytes();
            if (code > 0 && code <= 0xFFFF)
                textChar(char16_t(code));
            // Set after textChar, which would otherwise count the character itself as its own
            // fallback and drop it.
            skip_ = s.uc;
            return;
        }
        if (skip_ > 0) {
            --skip_;
            return;
        }
        if (s.dest == Destination::FontTable) {
            fontTableWord(param, hasParam);
            return;
        }
        if (s.dest == Destination::ColorTable) {
            const int v = std::clamp(param, 0, 255);
            if (is("red"))
                colorRed_ = v, colorSeen_ = true;
            else if (is("green"))
                colorGreen_ = v, colorSeen_ = true;
            else if (is("blue"))
                colorBlue_ = v, colorSeen_ = true;
            return;
        }
        if (skipsGroup()) {
            flushBytes();
            // Changes the current group's state only, so the closing brace brings back the
            // destination outside it.
            s.dest = Destination::Skip;
            return;
        }
        if (is("fonttbl")) {
            flushBytes();
            s.dest = Destination::FontTable;
            // The cached format holds a font name looked up in the old table, so it is made anew
            // for the next run.
            formatValid_ = false;
            fontNumber_ = INT_MIN;
            return;
        }
        if (is("colortbl")) {
            flushBytes();
            s.dest = Destination::ColorTable;
            formatValid_ = false;
            colors_.clear();
            colorSeen_ = false;
            return;
        }
        bodyWord(param, hasParam);
    }

    // Destinations that hold nothing to show, in byte order for a binary search.
    bool skipsGroup() const
    {
        static constexpr std::string_view skipped[] = {
            "aftncn", "aftnsep", "aftnsepc", "annotation", "atnauthor", "atnid", "author", "bkmkend",
            "bkmkstart", "category", "colorschememapping", "comment", "company", "datastore", "doccomm",
            "docvar", "falt", "fchars", "filetbl", "fldinst", "fname", "footer", "footerf", "footerl",
            "footerr", "footnote", "ftncn", "ftnsep", "ftnsepc", "generator", "header", "headerf", "headerl",
            "headerr", "hlinkbase", "info", "keywords", "latentstyles", "lchars", "listoverridetable",
            "listpicture", "listtable", "manager", "mmathPr", "nonshppict", "object", "operator", "panose",
            "pgdsctbl", "pict", "pn", "pnseclvl", "pntxta", "pntxtb", "private", "revtbl", "rsidtbl", "rxe",
            "shp", "shpinst", "shppict", "stylesheet", "subject", "tc", "template", "themedata", "title",
            "txe", "userprops", "xe", "xmlnstbl"};
        // An unsorted list would make the binary search miss names; this stops the build when a
        // name is added out of order.
        static_assert(std::is_sorted(std::begin(skipped), std::end(skipped)));
        return std::binary_search(std::begin(skipped), std::end(skipped),
                                  std::string_view(word_.data(), size_t(word_.size())));
    }

    // Carries out a word in body text. Words not named here are ignored while their group's text
    // still shows, which is how a field's result gets through although its "fldinst" group is
    // skipped.
    void bodyWord(int param, bool hasParam)
    {
        GroupState& s = state();
        // A toggle without a number switches on, and so does any number but 0: \b and \b1 start
        // bold, \b0 ends it.
        const bool on = !hasParam || param != 0;
        ParaState& pa = s.para;
        if (is("par") || is("page") || is("sect") || is("row") || is("nestrow")) {
            endParagraph();
        } else if (is("line")) {
            textChar(QChar::LineSeparator);
        } else if (is("tab") || is("cell") || is("nestcell")) {
            textChar(u'\t');
        } else if (is("plain")) {
            setChars(CharState{});
        } else if (is("pard")) {
            pa = ParaState{};
        } else if (is("b")) {
            changeChars([&](CharState& c) { c.bold = on; });
        } else if (is("i")) {
            changeChars([&](CharState& c) { c.italic = on; });
        } else if (is("ul") || is("uld") || is("uldb") || is("uldash") || is("uldashd") || is("uldashdd") ||
                   is("ulw") || is("ulwave") || is("ulth") || is("ulhwave") || is("ululdbwave")) {
            changeChars([&](CharState& c) { c.underline = on; });
        } else if (is("ulnone")) {
            changeChars([&](CharState& c) { c.underline = false; });
        } else if (is("strike") || is("striked")) {
            changeChars([&](CharState& c) { c.strike = on; });
        } else if (is("v")) {
            changeChars([&](CharState& c) { c.hidden = on; });
        } else if (is("fs")) {
            // The lower bound of 1 keeps the size above zero, as \fs0 would otherwise ask for a
            // font of no size.
            changeChars([&](CharState& c) { c.halfPoints = std::clamp(hasParam ? param : 24, 1, MaxHalfPoints); });
        } else if (is("f")) {
            changeChars([&](CharState& c) { c.font = param; });
        } else if (is("cf")) {
            changeChars([&](CharState& c) { c.color = std::max(param, 0); });
        } else if (is("highlight") || is("cb")) {
            changeChars([&](CharState& c) { c.highlight = std::max(param, 0); });
        } else if (is("ql")) {
            pa.align = Qt::AlignLeft;
        } else if (is("qr")) {
            pa.align = Qt::AlignRight;
        } else if (is("qc")) {
            pa.align = Qt::AlignHCenter;
        } else if (is("qj") || is("qd")) {
            pa.align = Qt::AlignJustify;
        } else if (is("li") || is("lin")) {
            pa.left = std::clamp(param, -MaxTwips, MaxTwips);
        } else if (is("ri") || is("rin")) {
            pa.right = std::clamp(param, -MaxTwips, MaxTwips);
        } else if (is("fi")) {
            pa.first = std::clamp(param, -MaxTwips, MaxTwips);
        } else if (is("sb")) {
            pa.before = std::clamp(param, 0, MaxTwips);
        } else if (is("sa")) {
            pa.after = std::clamp(param, 0, MaxTwips);
        } else if (is("uc")) {
            s.uc = std::clamp(param, 0, 16);
        } else if (is("ansicpg")) {
            ansiCodePage_ = param > 0 ? param : AnsiCodePage;
        } else if (is("deff")) {
            defaultFont_ = param;
        } else if (is("emdash")) {
            textChar(u'\u2014');
        } else if (is("endash")) {
            textChar(u'\u2013');
        } else if (is("bullet")) {
            textChar(u'\u2022');
        } else if (is("lquote")) {
            textChar(u'\u2018');
        } else if (is("rquote")) {
            textChar(u'\u2019');
        } else if (is("ldblquote")) {
            textChar(u'\u201C');
        } else if (is("rdblquote")) {
            textChar(u'\u201D');
        } else if (is("emspace")) {
            textChar(u'\u2003');
        } else if (is("enspace")) {
            textChar(u'\u2002');
        }
    }

    void fontTableWord(int param, bool hasParam)
    {
        if (is("f")) {
            // A new \f also ends an entry that had no ";", so two names do not run together.
            endFontEntry();
            fontNumber_ = param;
            fonts_[param];
        } else if (fontNumber_ != INT_MIN && (is("fcharset") || is("cpg")) && hasParam) {
            const int page = is("cpg") ? param : codePageOfCharset(param);
            // A character set without a page of its own leaves the entry at 0, and fontCodePage
            // then gives the document's page.
            if (page > 0)
                fonts_[fontNumber_].codePage = page;
        }
    }

    void controlSymbol(char c)
    {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            textByte(c);
            break;
        // Up to two hex digits make one byte: \'e9 is 14 * 16 + 9 = 233. It goes through textByte
        // like plain text, so a double-byte character may mix escaped and plain bytes and still be
        // decoded whole.
        case '\'': {
            const qsizetype n = in_.size();
            int v = 0, digits = 0;
            while (digits < 2 && pos_ < n && hexValue(in_[pos_]) >= 0) {
                v = v * 16 + hexValue(in_[pos_]);
                ++pos_;
                ++digits;
            }
            if (digits > 0)
                textByte(char(v));
            break;
        }
        case '*':
            if (state().dest != Destination::FontTable && state().dest != Destination::ColorTable)
                flushBytes();
            // Skips the group whatever word follows, even one this reader knows elsewhere.
            state().dest = Destination::Skip;
            break;
        case '~':
            textChar(u'\u00A0');
            break;
        case '_':
            textChar(u'\u2011');
            break;
        // A backslash before a line end is another way to write \par.
        case '\r':
        case '\n':
            if (state().dest == Destination::Body && skip_ == 0)
                endParagraph();
            break;
        default:
            break;  // \- (optional hyphen), \: and \| show nothing
        }
    }

    // -- Text ------------------------------------------------------------------------------

    void textByte(char c)
    {
        GroupState& s = state();
        if (s.dest == Destination::Skip)
            return;
        if (skip_ > 0) {
            --skip_;
            return;
        }
        if (s.dest == Destination::FontTable) {
            if (fontNumber_ == INT_MIN)
                return;
            if (c == ';')
                endFontEntry();
            else
                fonts_[fontNumber_].pendingName.append(c);
            return;
        }
        if (s.dest == Destination::ColorTable) {
            if (c == ';') {
                colors_.push_back(colorSeen_ ? qRgb(colorRed_, colorGreen_, colorBlue_) : -1);
                // Cleared for the next entry, so that a part it does not name counts as 0.
                colorRed_ = colorGreen_ = colorBlue_ = 0;
                colorSeen_ = false;
            }
            return;
        }
        if (s.chars.hidden)
            return;
        const int page = codePage(s.chars);
        // The old bytes must be decoded with the old page and joined to the old run before
        // runChars_ and bytesPage_ change below, or they would take on the new byte's page and
        // format.
        if (!bytes_.isEmpty() && (page != bytesPage_ || !(s.chars == runChars_)))
            flushBytes();
        if (!(s.chars == runChars_))
            flushRun();
        runChars_ = s.chars;
        bytesPage_ = page;
        bytes_.append(c);
    }

    void textChar(QChar c)
    {
        GroupState& s = state();
        if (s.dest == Destination::Skip)
            return;
        if (skip_ > 0 && c != QChar::LineSeparator && c != u'\t') {
            --skip_;
            return;
        }
        if (s.dest == Destination::FontTable) {
            if (fontNumber_ != INT_MIN) {
                FontEntry& f = fonts_[fontNumber_];
                // Bytes of the name read so far are decoded first to stay ahead of this character.
                f.name += decoder_.Decode(f.pendingName, fontCodePage(f));
                f.pendingName.clear();
                f.name += c;
            }
            return;
        }
        if (s.dest != Destination::Body || s.chars.hidden)
            return;
        // Earlier bytes move into run_ first; otherwise this character would overtake them.
        flushBytes();
        if (!(s.chars == runChars_))
            flushRun();
        runChars_ = s.chars;
        startPendingParagraph();
        run_ += c;
    }

    void flushBytes()
    {
        if (bytes_.isEmpty())
            return;
        const QString text = decoder_.Decode(bytes_, bytesPage_);
        bytes_.clear();
        startPendingParagraph();
        run_ += text;
    }

    // Inserts the collected text in the format of runChars_, so call it before runChars_ changes.
    void flushRun()
    {
        if (run_.isEmpty())
            return;
        if (!(formatChars_ == runChars_) || !formatValid_) {
            format_ = charFormat(runChars_);
            formatChars_ = runChars_;
            formatValid_ = true;
        }
        cursor_.insertText(run_, format_);
        run_.clear();
    }

    template <class F>
    void changeChars(F change)
    {
        CharState c = state().chars;
        change(c);
        setChars(c);
    }

    // Changing the state does not insert the run. In "a\b\b0 b" the state is back to the old one
    // when "b" comes, so "ab" stays one run.
    void setChars(const CharState& c)
    {
        if (!(c == state().chars))
            flushBytes();
        state().chars = c;
    }

    // A paragraph mark ends the paragraph; the next one starts only when text follows, so the
    // mark that ends the last paragraph adds no empty one.
    void endParagraph()
    {
        if (state().dest != Destination::Body)
            return;
        flushBytes();
        // Opens the block still owed from the previous mark, so empty paragraphs survive:
        // "a\par\par b" gives "a", an empty paragraph and "b".
        startPendingParagraph();
        flushRun();
        // The settings in force at the mark format the whole paragraph, so a \qc anywhere before
        // \par centres all of it.
        cursor_.setBlockFormat(blockFormat(state().para));
        pendingParagraph_ = true;
    }

    void startPendingParagraph()
    {
        if (!pendingParagraph_)
            return;
        flushRun();
        pendingParagraph_ = false;
        cursor_.insertBlock();
    }

    void endSkip() { skip_ = 0; }
    void countSkipped()
    {
        if (skip_ > 0)
            --skip_;
    }

    // Closes the open entry, and does nothing when none is open. In "{\f0 Arial;}" the ";" ends
    // it, and the call from the closing brace finds fontNumber_ already at INT_MIN.
    void endFontEntry()
    {
        if (fontNumber_ == INT_MIN)
            return;
        FontEntry& f = fonts_[fontNumber_];
        f.name += decoder_.Decode(f.pendingName, fontCodePage(f));
        f.pendingName.clear();
        f.name = f.name.trimmed();
        fontNumber_ = INT_MIN;
    }

    // Called at the end of the input, even with groups still open. A pending paragraph means that
    // the last one already has its format and no text came after it.
    void finish()
    {
        flushBytes();
        flushRun();
        if (!pendingParagraph_)
            cursor_.setBlockFormat(blockFormat(state().para));
    }

    // -- Formats ---------------------------------------------------------------------------

    int fontCodePage(const FontEntry& f) const { return f.codePage > 0 ? f.codePage : ansiCodePage_; }

    int codePage(const CharState& c) const
    {
        // A font number without a table entry reads in the document's code page.
        auto it = fonts_.find(c.font >= 0 ? c.font : defaultFont_);
        return it == fonts_.end() ? ansiCodePage_ : fontCodePage(it->second);
    }

    QTextCharFormat charFormat(const CharState& c) const
    {
        QTextCharFormat f;
        auto it = fonts_.find(c.font >= 0 ? c.font : defaultFont_);
        // Without a name the family stays unset, and the text shows in the document's default
        // font.
        if (it != fonts_.end() && !it->second.name.isEmpty())
            f.setFontFamilies(QStringList{it->second.name});
        // Half points allow sizes such as 10.5, written \fs21.
        f.setFontPointSize(c.halfPoints / 2.0);
        f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(c.italic);
        f.setFontUnderline(c.underline);
        f.setFontStrikeOut(c.strike);
        if (c.color > 0 && c.color < int(colors_.size()) && colors_[size_t(c.color)] != -1)
            f.setForeground(QColor::fromRgb(QRgb(colors_[size_t(c.color)])));
        if (c.highlight > 0 && c.highlight < int(colors_.size()) && colors_[size_t(c.highlight)] != -1)
            f.setBackground(QColor::fromRgb(QRgb(colors_[size_t(c.highlight)])));
        return f;
    }

    // An inch is 1440 twips or 96 pixels, hence the divisor 15: \li720 gives a margin of 48
    // pixels.
    static QTextBlockFormat blockFormat(const ParaState& p)
    {
        QTextBlockFormat f;
        f.setAlignment(p.align);
        f.setLeftMargin(p.left / 15.0);  // twips to pixels at 96 per inch
        f.setRightMargin(p.right / 15.0);
        f.setTextIndent(p.first / 15.0);
        f.setTopMargin(p.before / 15.0);
        f.setBottomMargin(p.after / 15.0);
        return f;
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    const QByteArray& in_;
    qsizetype pos_ = 0;
    QTextCursor cursor_;
    std::vector<GroupState> stack_;
    QByteArrayView word_;
    int skip_ = 0;  // characters still to skip after a \u
    int ansiCodePage_ = AnsiCodePage;
    int defaultFont_ = 0;
    std::map<int, FontEntry> fonts_;
    int fontNumber_ = INT_MIN;  // the font entry being read
    std::vector<qint64> colors_;  // -1: the automatic colour
    int colorRed_ = 0, colorGreen_ = 0, colorBlue_ = 0;
    bool colorSeen_ = false;
    ByteDecoder decoder_;
    QByteArray bytes_;  // text bytes not yet decoded, all in bytesPage_ and runChars_
    int bytesPage_ = AnsiCodePage;
    QString run_;  // decoded text not yet in the document, all in runChars_
    CharState runChars_;
    bool pendingParagraph_ = false;
    // The format of the last run inserted, made again only when the characters' state changes
    // (the tables cannot change once text runs).
    QTextCharFormat format_;
    CharState formatChars_;
    // Needed because formatChars_ starts out equal to the default state: by comparison alone, a
    // first run in that state would get the empty format_.
    bool formatValid_ = false;
};

} // namespace

// Compares from the first byte, so a blank or byte order mark ahead of the brace gives false.
// ReadRtf does not ask this itself and would read other input as plain text.
bool LooksLikeRtf(const QByteArray& bytes)
{
    return bytes.startsWith("{\\rtf");
}

void ReadRtf(const QByteArray& rtf, QTextDocument* document)
{
    // Undo is off while reading, so loading leaves no steps to undo; both ways out put the
    // caller's setting back.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    document->clear();
    try {
        // The parser is a temporary, so on an exception it is gone, its edit block closed, before
        // the handler clears the half-read text.
        RtfParser(rtf, document).Run();
    } catch (...) {
        document->clear();
        document->setUndoRedoEnabled(undo);
        throw;
    }
    document->setUndoRedoEnabled(undo);
}
