/*
 * Gives the Qt side of the program its cabinet functions, and runs makecab and expand command
 * lines inside the process. The wrappers turn Qt strings and arrays into the standard types of the
 * cabinet namespace, call it, and turn results and messages back. The two tool functions split
 * their parameters with SplitCommandLine, resolve paths against the work folder and end in
 * cabinet::Create or cabinet::ExtractAll. No state is kept between calls, and failures come back
 * as a return value with an optional message.
 */
#include "CabinetTools.h"

#include "Cabinet.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Paths go through the file name encoding of Qt, while member names read or packed in memory use
// UTF-8 (toStdString), so the two conversions are not interchangeable.
std::string toPath(const UnicodeString& s)
{
    return QFile::encodeName(s).toStdString();
}

// Also used for the messages of the cabinet code, not only for paths.
UnicodeString fromPath(const std::string& s)
{
    return QFile::decodeName(QByteArray::fromStdString(s));
}

// Windows paths may come with "\"; here "/" separates folders.
UnicodeString nativePath(const UnicodeString& path)
{
    UnicodeString p = path;
    p.replace(u'\\', u'/');
    return p;
}

// With the work folder "/work", "sub\a.txt" becomes "/work/sub/a.txt". An absolute path stays as
// it is, and with no work folder a relative one is left to the current directory of the process.
UnicodeString resolve(const UnicodeString& path, const UnicodeString& workFolder)
{
    const UnicodeString p = nativePath(path);
    if (QFileInfo(p).isAbsolute() || workFolder.isEmpty())
        return p;
    return QDir(workFolder).filePath(p);
}

UnicodeString unquote(const UnicodeString& s)
{
    // The quotes go only as a pair, so a lone quote stays. The value "a ""b"" c" in quotes becomes
    // a "b" c, and spaces inside the quotes are kept.
    const UnicodeString t = Trim(s);
    if (t.size() >= 2 && t.startsWith(u'"') && t.endsWith(u'"'))
        return t.mid(1, t.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return t;
}

// Reads one quoted field starting at `pos` (on the opening quote); "" stands for a quote.
UnicodeString readQuoted(const UnicodeString& line, qsizetype* pos)
{
    UnicodeString out;
    // For the line "a""b" x with *pos 0, the result is a"b and *pos ends at 6, just after the
    // closing quote. Without a closing quote the field runs to the end of the line.
    qsizetype i = *pos + 1;
    while (i < line.size()) {
        if (line[i] == u'"') {
            if (i + 1 < line.size() && line[i + 1] == u'"') {
                out += u'"';
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        out += line[i++];
    }
    *pos = i;
    return out;
}

} // namespace

bool CabinetCreate(const QStringList& files, const UnicodeString& cabPath, UnicodeString* error)
{
    // The second field, the member name, stays empty, as it does in RunMakecabTool for a line that
    // names no member.
    std::vector<cabinet::Source> sources;
    for (const UnicodeString& f : files)
        sources.push_back(cabinet::Source{toPath(f), std::string()});
    std::string message;
    if (cabinet::Create(sources, toPath(cabPath), &message))
        return true;
    if (error)
        *error = fromPath(message);
    return false;
}

namespace {

// The members as the cabinet library takes them; the bytes stay with `members`.
std::vector<cabinet::Blob> blobsOf(const QList<CabinetMember>& members)
{
    // Names are copied, but each blob points into the array of its member, so `members` must stay
    // alive and unchanged while the blobs are in use. The callers here pass the result straight
    // into the call that uses it.
    std::vector<cabinet::Blob> blobs;
    for (const CabinetMember& m : members)
        blobs.push_back(cabinet::Blob{m.name.toStdString(), m.bytes.constData(), static_cast<size_t>(m.bytes.size())});
    return blobs;
}

// Returns false in every case, so that a caller can report and return in one expression.
bool fail(UnicodeString* error, const std::string& message)
{
    if (error)
        *error = fromPath(message);
    return false;
}

} // namespace

bool CabinetCreateFromMemory(const QList<CabinetMember>& members, const UnicodeString& cabPath, UnicodeString* error)
{
    std::string message;
    // fail runs only when the creation returned false, and its own false then becomes the result.
    return cabinet::CreateFromMemory(blobsOf(members), toPath(cabPath), &message) || fail(error, message);
}

bool CabinetPack(const QList<CabinetMember>& members, QByteArray* cabinet, UnicodeString* error, bool compress,
                 TFileRefusal* refusal)
{
    // The cabinet is built in a local string and copied at the end, so *cabinet keeps its old
    // value on failure.
    std::string bytes;
    std::string message;
    if (!cabinet::Pack(blobsOf(members), &bytes, &message, compress, refusal))
        return fail(error, message);
    *cabinet = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return true;
}

bool CabinetReadFile(const UnicodeString& cabPath, QByteArray* cabinet, UnicodeString* error, quint64 maxBytes,
                     TFileRefusal* refusal)
{
    // Read straight into the array: a copy would hold the file twice.
    QByteArray bytes;
    // Called with the size wanted, it returns the place to write to. The pointer is taken after
    // the resize, which may move the array, and a further resize would make it invalid.
    const auto buffer = [&bytes](size_t size) {
        bytes.resize(static_cast<qsizetype>(size));
        return bytes.data();
    };
    size_t read = 0;
    std::string message;
    if (!cabinet::ReadCabinetFile(toPath(cabPath), maxBytes, buffer, &read, &message, refusal))
        return fail(error, message);
    // The array has the size that was asked for, while `read` counts the bytes that arrived, so an
    // unfilled tail is cut off here.
    bytes.truncate(static_cast<qsizetype>(read));
    *cabinet = std::move(bytes);
    return true;
}

bool CabinetReadMembers(const QByteArray& cabinet, const QStringList& names, QHash<UnicodeString, QByteArray>* members,
                        UnicodeString* error, const cabinet::ReadLimits& limits, TFileRefusal* refusal)
{
    // Cleared first and filled only after a complete read, so a failure leaves the caller with an
    // empty hash and not with some of the members.
    members->clear();
    // Names match as the cabinet library matches them: ASCII letters folded, nothing else. The
    // reader hands out the canonical spelling of a wanted name, so the names given are reused.
    std::vector<std::string> canonical;
    // canonical[i] is the UTF-8 form of names[i]. `keep` relies on the two lists having the same
    // order and length.
    for (const UnicodeString& n : names)
        canonical.push_back(n.toStdString());
    // Works on single bytes: "Q" becomes "q", while the bytes of a UTF-8 "É" stay as they are and
    // so do not match "é".
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const auto wanted = [&](const std::string& bareName) {
        return std::any_of(canonical.begin(), canonical.end(), [&](const std::string& c) {
            // The sizes are compared first because std::equal takes no end for the second range
            // and would read past a shorter bareName.
            return c.size() == bareName.size() &&
                   std::equal(c.begin(), c.end(), bareName.begin(), [&](char x, char y) { return fold(x) == fold(y); });
        });
    };
    QHash<UnicodeString, QByteArray> read;
    const auto keep = [&](const std::string& name, const char* data, size_t size) {
        // The position found in `canonical` picks the caller's own string from `names`, which
        // saves building a new key. A name not in the list is decoded from UTF-8.
        const auto at = std::find(canonical.begin(), canonical.end(), name);
        const UnicodeString key = at != canonical.end() ? names[at - canonical.begin()] : QString::fromStdString(name);
        // QByteArray copies the bytes here, so the result does not depend on the reader's buffer.
        // A second member under the same key replaces the first.
        read.insert(key, QByteArray(data, static_cast<qsizetype>(size)));
    };
    std::string message;
    if (!cabinet::ReadAll(cabinet.constData(), static_cast<size_t>(cabinet.size()), keep, &message, canonical, wanted,
                           limits, refusal))
        return fail(error, message);
    *members = std::move(read);
    return true;
}

bool CabinetExtractAll(const UnicodeString& cabPath, const UnicodeString& folder, UnicodeString* error,
                       const QStringList& canonicalNames)
{
    std::vector<std::string> canonical;
    // These names are encoded like paths, unlike the UTF-8 names in CabinetReadMembers.
    for (const UnicodeString& n : canonicalNames)
        canonical.push_back(toPath(n));
    std::string message;
    if (cabinet::ExtractAll(toPath(cabPath), toPath(folder), &message, canonical))
        return true;
    if (error)
        *error = fromPath(message);
    return false;
}

bool CabinetList(const UnicodeString& cabPath, QStringList* names, UnicodeString* error)
{
    std::vector<cabinet::Member> members;
    std::string message;
    if (!cabinet::List(toPath(cabPath), &members, &message)) {
        if (error)
            *error = fromPath(message);
        return false;
    }
    // Cleared only once the listing has succeeded, so on failure the caller's list stays as it
    // was.
    names->clear();
    for (const cabinet::Member& m : members)
        names->append(QString::fromUtf8(m.name));
    return true;
}

QStringList SplitCommandLine(const UnicodeString& commandLine)
{
    QStringList args;
    UnicodeString current;
    bool inQuotes = false;
    // Tells an empty argument from no argument: "" in quotes sets it and gives an empty string,
    // while a second space in a row finds it false and adds nothing. So /F "my file.ddf" "" gives
    // three arguments, the last one empty.
    bool have = false;
    const qsizetype n = commandLine.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = commandLine[i];
        // Only a backslash right before a quote is special: the pair gives a plain quote and does
        // not open or close quoting. Other backslashes are kept, so sub\a.txt comes through whole.
        if (c == u'\\' && i + 1 < n && commandLine[i + 1] == u'"') {
            current += u'"';
            have = true;
            ++i;
        } else if (c == u'"') {
            // Inside quotes a doubled quote stands for one quote and the quoting goes on: "a""b"
            // gives a"b. Outside quotes the first of the two opens quoting.
            if (inQuotes && i + 1 < n && commandLine[i + 1] == u'"') {
                current += u'"';
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
            have = true;
        } else if (!inQuotes && (c == u' ' || c == u'\t')) {
            if (have)
                args.append(current);
            current.clear();
            have = false;
        } else {
            current += c;
            have = true;
        }
    }
    // The last argument has no blank after it to end it, so it is added here, also when its quote
    // was never closed.
    if (have)
        args.append(current);
    return args;
}

// Returns 0 on success and 1 on failure, like the exit code of a tool. The whole directive file is
// read before anything is written, so a bad line leaves no folder or cabinet behind.
int RunMakecabTool(const UnicodeString& parameters, const UnicodeString& workFolder, UnicodeString* message)
{
    // Hides the fail function above within this function: it returns an exit code and puts the
    // tool's name before the text.
    auto fail = [&](const UnicodeString& text) {
        if (message)
            *message = QStringLiteral("makecab: ") + text;
        return 1;
    };
    const QStringList args = SplitCommandLine(parameters);
    UnicodeString directiveFile;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const UnicodeString a = args[i];
        if (SameText(a, QStringLiteral("/F")) || SameText(a, QStringLiteral("-F"))) {
            if (i + 1 >= args.size())
                return fail(QStringLiteral("/F needs a directive file"));
            // Steps over the file name so that the loop does not take it for an argument of its
            // own. If /F is given twice, the last one counts.
            directiveFile = args[++i];
        } else {
            return fail(QStringLiteral("unsupported argument \"%1\"").arg(a));
        }
    }
    if (directiveFile.isEmpty())
        return fail(QStringLiteral("no directive file given (/F <file>)"));

    TStringList lines;
    // Loading reports trouble by throwing. The exception is caught here so that the caller gets a
    // message and the code 1, as for other failures.
    try {
        LoadStringsFromFile(lines, resolve(directiveFile, workFolder));
    } catch (const Exception& e) {
        return fail(e.Message);
    }

    // These values hold when the directives set nothing else. With each star replaced by 1 after
    // the loop, they give disk1/1.cab under the work folder.
    UnicodeString cabinetName = QStringLiteral("*.cab");
    UnicodeString diskDirectory = QStringLiteral("disk*");
    bool compress = true;
    std::vector<cabinet::Source> sources;
    // A line is blank or a comment, a directive starting with a dot, or a file to pack. Settings
    // take effect only after the loop, so the last value counts for all files, including those
    // listed before it.
    for (int n = 0; n < lines.Count(); ++n) {
        const UnicodeString line = Trim(lines[n]);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'.')) {
            // Static, so the pattern is compiled once per process. The first group is the
            // setting's name, the second the rest of the line, whose quotes unquote removes below.
            static const QRegularExpression set(QStringLiteral("^\\.set\\s+([A-Za-z0-9_]+)\\s*=\\s*(.*)$"),
                                                QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch m = set.match(line);
            if (!m.hasMatch()) {
                // .Option, .New and the like do not change a one-cabinet run.
                if (line.startsWith(QStringLiteral(".set"), Qt::CaseInsensitive))
                    return fail(QStringLiteral("line %1: bad .Set directive").arg(n + 1));
                continue;
            }
            const UnicodeString name = m.captured(1);
            const UnicodeString value = unquote(m.captured(2));
            if (SameText(name, QStringLiteral("CabinetNameTemplate"))) {
                cabinetName = value;
            } else if (SameText(name, QStringLiteral("DiskDirectoryTemplate"))) {
                diskDirectory = value;
            } else if (SameText(name, QStringLiteral("Cabinet"))) {
                if (!SameText(value, QStringLiteral("on")))
                    return fail(QStringLiteral("only cabinets are written (Cabinet=%1)").arg(value));
            } else if (SameText(name, QStringLiteral("Compress"))) {
                // Only "off" turns compression off; any other value turns it on.
                compress = !SameText(value, QStringLiteral("off"));
            }
            // CompressionType: our cabinets are MSZIP, which every reader takes. MaxDiskSize:
            // we never split, whatever the size. Other settings name report files we do not write.
            continue;
        }
        UnicodeString source;
        // Stays empty unless a quoted source is followed by a name.
        UnicodeString member;
        if (line.startsWith(u'"')) {
            qsizetype pos = 0;
            source = readQuoted(line, &pos);
            const UnicodeString rest = Trim(line.mid(pos));
            if (rest.startsWith(u'"')) {
                qsizetype p2 = 0;
                member = readQuoted(rest, &p2);
            } else if (!rest.isEmpty() && !rest.startsWith(u'/') && !rest.startsWith(u';')) {
                // An unquoted name ends at the first space: after a quoted source, c.txt /x gives
                // c.txt. Text starting with "/" or ";" is passed over and not taken for a name.
                member = rest.section(u' ', 0, 0);
            }
        } else {
            // A bare line is one path, spaces and all, as the document writer writes it.
            source = line;
        }
        if (source.isEmpty())
            return fail(QStringLiteral("line %1: empty source path").arg(n + 1));
        // Only the source is resolved against the work folder. The member is a name inside the
        // cabinet, so just its separators are changed.
        sources.push_back(cabinet::Source{toPath(resolve(source, workFolder)), toPath(nativePath(member))});
    }
    if (sources.empty())
        return fail(QStringLiteral("the directive file names no file"));

    cabinetName.replace(u'*', u'1');
    diskDirectory.replace(u'*', u'1');
    // An empty directory setting means the work folder itself.
    const UnicodeString folder = resolve(diskDirectory.isEmpty() ? QStringLiteral(".") : diskDirectory, workFolder);
    // mkpath creates missing parents too and succeeds when the folder is already there, so a
    // repeated run does not fail here.
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot create the folder \"%1\"").arg(folder));
    std::string error;
    // filePath returns an absolute cabinet name unchanged, and in that case the disk folder plays
    // no part in the target.
    if (!cabinet::Create(sources, toPath(QDir(folder).filePath(nativePath(cabinetName))), &error, compress))
        return fail(fromPath(error));
    return 0;
}

// Returns 0 or 1 as RunMakecabTool does. The arguments are sorted into options and paths first,
// and nothing is extracted unless all of them are understood.
int RunExpandTool(const UnicodeString& parameters, const UnicodeString& workFolder, UnicodeString* message)
{
    auto fail = [&](const UnicodeString& text) {
        if (message)
            *message = QStringLiteral("expand: ") + text;
        return 1;
    };
    QStringList positional;
    UnicodeString filter;
    for (const UnicodeString& a : SplitCommandLine(parameters)) {
        // Tested before the general option check, which would refuse it. The text after the three
        // characters is the filter. "-R" is accepted without effect. A slash argument is refused
        // as an option only when it is two characters long, so "/x" fails while "/tmp/a.cab"
        // counts as a path.
        if (a.startsWith(QStringLiteral("-F:"), Qt::CaseInsensitive) ||
            a.startsWith(QStringLiteral("/F:"), Qt::CaseInsensitive))
            filter = a.mid(3);
        else if (SameText(a, QStringLiteral("-R")) || SameText(a, QStringLiteral("/R")))
            continue;
        else if (a.startsWith(u'-') || (a.startsWith(u'/') && a.size() == 2))
            return fail(QStringLiteral("unsupported option \"%1\"").arg(a));
        else
            positional.append(a);
    }
    if (positional.isEmpty() || positional.size() > 2)
        return fail(QStringLiteral("usage: expand <cabinet> [<destination>] [-F:<files>]"));
    const UnicodeString cab = resolve(positional[0], workFolder);
    // Without a second path the members go to the work folder.
    const UnicodeString dest = resolve(positional.size() > 1 ? positional[1] : QStringLiteral("."), workFolder);

    // Left empty when every member is wanted. "*.*" is treated like "*" because as a wildcard it
    // would need a dot and pass over a name such as README.
    std::function<bool(const std::string&)> accept;
    if (!filter.isEmpty() && filter != QStringLiteral("*") && filter != QStringLiteral("*.*")) {
        // Member names are bare, so the path-aware wildcard conversion matches them as names.
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(filter),
                                    QRegularExpression::CaseInsensitiveOption);
        // The expression is captured by value, because `accept` is used after the block that holds
        // `re` has ended.
        accept = [re](const std::string& name) { return re.match(QString::fromUtf8(name)).hasMatch(); };
    }
    std::string error;
    if (!cabinet::ExtractAll(toPath(cab), toPath(dest), &error, {}, nullptr, accept))
        return fail(fromPath(error));
    return 0;
}
