// Why the program did not read, write or replace a file, in one shape that every road hands up
// (a document, the settings, a page file, a cabinet, a picture, a replacement), and the words for
// each reason in one table: the user's Japanese, what stands where the system's own reasons stand
// (in the system's language), and the English of the traces. A road keeps its own frame ("Ledgrin
// ファイル[%s]は…ため、開きませんでした。") and names the kind of file it reads; the reason's words
// come from here. No Qt here, so that the cabinet code can hand a refusal up too; texts are UTF-8.
#pragma once

#include <string>

// Why a file was refused.
enum class TFileFault : unsigned char {
    None,            // nothing was refused
    Missing,         // nothing stands at the path (or a folder on the way is missing)
    NotAFile,        // a named pipe, a device, a socket or a folder stands there; it is never opened
    System,          // the system refused; Error says why
    NotOfKind,       // a file of another kind than the road reads
    Damaged,         // a file of its kind that breaks its form
    TooLong,         // longer than a file of its kind can be; not read
    BeyondLimits,    // it holds (or would hold) more than a file of its kind may: rows, pictures
    NoMemory,        // the memory ran out while it was read or made
    LinkRefused,     // another user's link in a shared sticky folder, which is not followed
    OwnerOnly,       // another user's file in a sticky folder, which only its owner may replace
    NotPermitted,    // the system refused access (Error), to this user
    MarkedReadOnly,  // the user's own file, marked read-only
    ReadOnlyPlace,   // on a file system that takes no writes
    DiskFull,        // no room left on the disk, or the user's quota spent
    OthersFile,      // another user's file where others may put files: planted, not trusted
    OtherNames,      // a file of other names where others may put files: planted, not trusted
    InUse,           // another program keeps its lock
};

// Why a file was refused, with the system's error where the system said why.
struct TFileRefusal {
    TFileFault Fault = TFileFault::None;
    // The system's error number (errno) behind the refusal: always for System, and for the faults
    // told from one (Missing, NoMemory, NotPermitted, ReadOnlyPlace, DiskFull); 0 where the
    // program refused on its own.
    int Error = 0;

    // True when something was refused.
    explicit operator bool() const { return Fault != TFileFault::None; }
    bool operator==(const TFileRefusal&) const = default;

    // The refusal the system's error `error` stands for: Missing for ENOENT, NoMemory for
    // ENOMEM, System otherwise; None for 0.
    static TFileRefusal OfError(int error);
};

// What a road calls the files it reads, for the reasons whose words name their kind: not of its
// kind, too long for it, beyond its limits. Empty texts take the table's general words.
struct TFileKind {
    // Its name: "ページファイル" ("%sではない", "%sとしては大きすぎる"), "a page file".
    const char* Name = "ファイル";
    const char* NameEn = "a file";
    // Where a file of another kind is told by the form it lacks: "設定ファイルの書式"
    // ("%sで書かれていない"), "the settings file's form".
    const char* Form = "";
    const char* FormEn = "";
    // Where its limits are more than a length: "文書ファイルが持てる大きさの上限（ファイルの長さ、
    // 明細行の数や画像の大きさ）" ("%sを超えている"), which a file too long for it passes too.
    const char* Limits = "";
    const char* LimitsEn = "";
};

// Why `refusal` happened, as a Japanese clause that "ため" follows ("壊れている"). Where the
// table's words hold a place for what only the road knows (who owns a file, which access was
// refused), they keep "%1" and "%2" for it, as the row says.
std::string RefusalClause(const TFileRefusal& refusal, const TFileKind& kind = TFileKind());

// The clause with "ため" and the punctuation the sentence needs around it, for a frame that ends
// in what was not done: "Ledgrinファイル[%s]は" + cause + "開けませんでした。" reads
// "…は壊れているため、開けませんでした。" and "…は、メモリが足りないため開けませんでした。".
std::string RefusalCause(const TFileRefusal& refusal, const TFileKind& kind = TFileKind());

// True when the program refused the file on its own judgement (a pipe, a file too large, another
// user's link), so that a frame says it did not ("開きませんでした"); false where it could not
// ("開けませんでした").
bool RefusalChosen(const TFileRefusal& refusal);

// The reason as a Japanese sentence ends ("存在しません", "ページファイルではありません").
std::string RefusalStatement(const TFileRefusal& refusal, const TFileKind& kind = TFileKind());

// The reason where the system's own reasons stand ("…の保存に失敗しました（%s）。"): the system's
// words for its error, and the program's own reasons in the language those come in, Japanese
// (RefusalStatement) or English ("Not a regular file: a named pipe, a device or a socket stands
// there").
std::string RefusalSystemWords(const TFileRefusal& refusal, const TFileKind& kind = TFileKind());

// The reason in the English of the traces, as what a file's name is followed by: "is not a
// regular file", "is refused by the system (Permission denied)".
std::string RefusalTrace(const TFileRefusal& refusal, const TFileKind& kind = TFileKind());

// True when the system gives its reasons (strerror) in Japanese: the messages locale the program
// set, or the LANGUAGE list that the C library's catalogues take first under it.
bool SystemReasonsInJapanese();
