#include "FileRefusal.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

namespace {

// One reason's words. In the texts, %n stands for the kind's name, %f for its form, %l for its
// limits (%N, %F, %L in English) and %r for the system's reason; %1 and %2 are the road's.
struct Row {
    TFileFault Fault;
    // Whether the clause is set off from its subject ("は、") and from what follows "ため"
    // ("ため、"), as the sentences have always read.
    bool CommaBefore;
    bool CommaAfter;
    // Whether the program refused on its own judgement rather than could not.
    bool Chosen;
    // The user's Japanese: the clause before "ため", and the sentence's end.
    const char* Clause;
    const char* Statement;
    // Where the system's reasons stand, on a desktop that does not speak Japanese: the program's
    // own reason in the manner of the system's ("Not a regular file: ..."); empty where the
    // system's words for Error are given.
    const char* English;
    // The traces' English, after the file's name.
    const char* Trace;
};

// The table: every reason a road hands up, and the words it is told in.
constexpr Row Rows[] = {
    {TFileFault::None, false, false, false, "", "", "", ""},
    {TFileFault::Missing, false, true, false, "存在しない", "存在しません", "", "does not exist"},
    {TFileFault::NotAFile, false, true, true, "通常のファイルではない（名前付きパイプやデバイスなど）",
     "通常のファイルではありません（名前付きパイプ、デバイスまたはソケットがあります）",
     "Not a regular file: a named pipe, a device or a socket stands there", "is not a regular file"},
    {TFileFault::System, false, true, false, "システムから「%r」と返された", "%r", "", "is refused by the system (%r)"},
    {TFileFault::NotOfKind, false, true, false, "%nではない", "%nではありません", "Not %N", "is not %N"},
    {TFileFault::Damaged, false, true, false, "壊れている", "壊れています", "Damaged", "is damaged"},
    {TFileFault::TooLong, false, true, true, "%nとしては大きすぎる", "%nとしては大きすぎます", "Too large to be %N",
     "is too large to be %N"},
    {TFileFault::BeyondLimits, true, true, true, "%lを超えている", "%lを超えています", "Beyond %L", "goes beyond %L"},
    {TFileFault::NoMemory, true, false, false, "メモリが足りない", "メモリが足りません", "", "could not be held: memory ran out"},
    {TFileFault::LinkRefused, false, true, true, "共有フォルダーにほかのユーザーが作ったリンクである",
     "共有フォルダーにほかのユーザーが置いたリンクはたどりません",
     "Permission denied: a link made by another user in a shared folder is not followed",
     "is a link another user made in a shared folder"},
    {TFileFault::OwnerOnly, false, true, true,
     "ほかのユーザーのファイルで、このフォルダーではファイルの所有者しか置き換えられない",
     "ほかのユーザーのファイルで、このフォルダーではファイルの所有者しか置き換えられません",
     "Operation not permitted: another user's file, which only its owner may replace in this folder",
     "is another user's, which only its owner may replace in this folder"},
    // %1: what this user may not do ("変更", "change").
    {TFileFault::NotPermitted, false, true, false, "このユーザーには%1が許されていない", "このユーザーには%1が許されていません", "",
     "which this user may not %1"},
    {TFileFault::MarkedReadOnly, false, true, false, "読み取り専用になっている", "読み取り専用になっています", "Marked read-only",
     "is marked read-only"},
    {TFileFault::ReadOnlyPlace, false, true, false, "読み取り専用のファイルシステムにある", "読み取り専用のファイルシステムにあります", "",
     "is on a read-only file system"},
    {TFileFault::DiskFull, false, true, false, "ディスクに空きがない", "ディスクに空きがありません", "", "has no room left on the disk"},
    // %1: the other user; %2: the folder it lies in.
    {TFileFault::OthersFile, false, true, true, "ほかのユーザー「%1」のもので、%2にある", "ほかのユーザー「%1」のもので、%2にあります",
     "", "is user %1's, in %2"},
    // %1: the folder it lies in.
    {TFileFault::OtherNames, false, true, true, "ほかの名前（リンク）を持ったまま%1にある", "ほかの名前（リンク）を持ったまま%1にあります", "",
     "has other names, in %1"},
    // %1: the program that keeps the lock.
    {TFileFault::InUse, false, true, false, "%1が使用中である", "%1が使用中です", "", "is in use by %1"},
};

constexpr bool rowsInOrder()
{
    int fault = 0;
    for (const Row& row : Rows)
        if (static_cast<int>(row.Fault) != fault++)
            return false;
    return fault == static_cast<int>(TFileFault::InUse) + 1;
}
static_assert(rowsInOrder(), "one row for each fault, in the order of TFileFault");

// A file of another kind told by the form it lacks, for a kind that names its form.
constexpr Row NotInForm = {TFileFault::NotOfKind, false, true, false, "%fで書かれていない", "%fで書かれていません", "Not in %F",
                           "is not in %F"};

const Row& rowOf(const TFileRefusal& refusal, const TFileKind& kind)
{
    if (refusal.Fault == TFileFault::NotOfKind && *kind.Form)
        return NotInForm;
    // A kind whose limits are more than a length tells a file too long for it by those limits.
    if (refusal.Fault == TFileFault::TooLong && *kind.Limits)
        return Rows[static_cast<int>(TFileFault::BeyondLimits)];
    return Rows[static_cast<int>(refusal.Fault)];
}

std::string systemReason(int error)
{
    return std::strerror(error ? error : EIO);
}

// `text` with the kind's words and the system's reason in their places.
std::string filled(const char* text, const TFileRefusal& refusal, const TFileKind& kind)
{
    const std::string name = kind.Name, nameEn = kind.NameEn;
    const std::string limits = *kind.Limits ? kind.Limits : name + "が持てる大きさの上限";
    const std::string limitsEn = *kind.LimitsEn ? kind.LimitsEn : "what " + nameEn + " may hold";
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p != '%' || !p[1]) {
            out += *p;
            continue;
        }
        switch (p[1]) {
        case 'n': out += name; break;
        case 'N': out += nameEn; break;
        case 'f': out += kind.Form; break;
        case 'F': out += kind.FormEn; break;
        case 'l': out += limits; break;
        case 'L': out += limitsEn; break;
        case 'r': out += systemReason(refusal.Error); break;
        default:
            // The road's own places ("%1") stay.
            out += p[0];
            out += p[1];
            break;
        }
        ++p;
    }
    return out;
}

} // namespace

TFileRefusal TFileRefusal::OfError(int error)
{
    switch (error) {
    case 0:
        return {};
    case ENOENT:
        return {TFileFault::Missing, error};
    case ENOMEM:
        return {TFileFault::NoMemory, error};
    default:
        return {TFileFault::System, error};
    }
}

std::string RefusalClause(const TFileRefusal& refusal, const TFileKind& kind)
{
    return filled(rowOf(refusal, kind).Clause, refusal, kind);
}

std::string RefusalCause(const TFileRefusal& refusal, const TFileKind& kind)
{
    const Row& row = rowOf(refusal, kind);
    return (row.CommaBefore ? "、" : "") + filled(row.Clause, refusal, kind) + (row.CommaAfter ? "ため、" : "ため");
}

bool RefusalChosen(const TFileRefusal& refusal)
{
    return Rows[static_cast<int>(refusal.Fault)].Chosen;
}

std::string RefusalStatement(const TFileRefusal& refusal, const TFileKind& kind)
{
    return filled(rowOf(refusal, kind).Statement, refusal, kind);
}

std::string RefusalSystemWords(const TFileRefusal& refusal, const TFileKind& kind)
{
    const Row& row = rowOf(refusal, kind);
    if (*row.English)
        return SystemReasonsInJapanese() ? filled(row.Statement, refusal, kind) : filled(row.English, refusal, kind);
    if (refusal.Error)
        return systemReason(refusal.Error);
    return filled(row.Statement, refusal, kind);
}

std::string RefusalTrace(const TFileRefusal& refusal, const TFileKind& kind)
{
    return filled(rowOf(refusal, kind).Trace, refusal, kind);
}

bool SystemReasonsInJapanese()
{
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    if (!messages || std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0)
        return false;
    const char* languages = std::getenv("LANGUAGE");
    const char* first = languages && *languages ? languages : messages;
    return std::strncmp(first, "ja", 2) == 0;
}
