// The reasons' table: one row of words for every reason a file is refused, which every road's
// sentence and trace take.
#include "platform/rtl/FileRefusal.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

// A kind with a name alone, one told by its form and one by its limits.
constexpr TFileKind PageKind{"ページファイル", "a page file"};
constexpr TFileKind SettingsKind{"設定ファイル", "a settings file", "設定ファイルの書式", "the settings file's form"};
constexpr TFileKind DocumentKind{"Ledgrinの文書ファイル", "a document file", "", "", "文書ファイルが持てる大きさの上限（…）",
                                 "what a document file may hold"};

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

// Every reason has its words: a clause that "ため" follows, its cause with the sentence's
// punctuation, a sentence's end, and the traces' English; only "nothing refused" has none.
TEST(FileRefusal, EveryReasonHasItsWords)
{
    for (int f = int(TFileFault::None); f <= int(TFileFault::InUse); ++f) {
        const TFileRefusal refusal{TFileFault(f), f == int(TFileFault::System) ? EACCES : 0};
        SCOPED_TRACE(f);
        const std::string clause = RefusalClause(refusal), cause = RefusalCause(refusal);
        if (f == int(TFileFault::None)) {
            EXPECT_TRUE(clause.empty() && RefusalTrace(refusal).empty() && RefusalStatement(refusal).empty());
            continue;
        }
        EXPECT_FALSE(clause.empty());
        EXPECT_TRUE(endsWith(cause, "ため") || endsWith(cause, "ため、")) << cause;
        EXPECT_NE(cause.find(clause), std::string::npos) << cause;
        EXPECT_FALSE(RefusalStatement(refusal).empty());
        EXPECT_FALSE(RefusalSystemWords(refusal).empty());
        EXPECT_FALSE(RefusalTrace(refusal).empty());
    }
}

// The words the roads' sentences are made of, as they have read: the kind's name, form or limits
// in their place, the system's own reason where the system said why, and the punctuation around
// "ため" of each reason.
TEST(FileRefusal, TheWordsTakeTheKindAndTheSystemsReason)
{
    const std::string denied = std::strerror(EACCES);
    const struct {
        TFileRefusal refusal;
        const TFileKind& kind;
        std::string cause;
        bool chosen;
        std::string trace;
    } cases[] = {
        {{TFileFault::NotAFile}, PageKind, "通常のファイルではない（名前付きパイプやデバイスなど）ため、", true, "is not a regular file"},
        {{TFileFault::TooLong}, PageKind, "ページファイルとしては大きすぎるため、", true, "is too large to be a page file"},
        {{TFileFault::TooLong}, DocumentKind, "、文書ファイルが持てる大きさの上限（…）を超えているため、", true,
         "goes beyond what a document file may hold"},
        {{TFileFault::BeyondLimits}, DocumentKind, "、文書ファイルが持てる大きさの上限（…）を超えているため、", true,
         "goes beyond what a document file may hold"},
        {{TFileFault::NotOfKind}, DocumentKind, "Ledgrinの文書ファイルではないため、", false, "is not a document file"},
        {{TFileFault::NotOfKind}, SettingsKind, "設定ファイルの書式で書かれていないため、", false, "is not in the settings file's form"},
        {{TFileFault::Damaged}, DocumentKind, "壊れているため、", false, "is damaged"},
        {{TFileFault::NoMemory, ENOMEM}, DocumentKind, "、メモリが足りないため", false, "could not be held: memory ran out"},
        {{TFileFault::OwnerOnly}, DocumentKind, "ほかのユーザーのファイルで、このフォルダーではファイルの所有者しか置き換えられないため、", true,
         "is another user's, which only its owner may replace in this folder"},
        {{TFileFault::System, EACCES}, SettingsKind, "システムから「" + denied + "」と返されたため、", false,
         "is refused by the system (" + denied + ")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        EXPECT_EQ(RefusalCause(c.refusal, c.kind), c.cause);
        EXPECT_EQ(RefusalChosen(c.refusal), c.chosen);
        EXPECT_EQ(RefusalTrace(c.refusal, c.kind), c.trace);
    }
    EXPECT_EQ(RefusalStatement({TFileFault::Missing, ENOENT}), "存在しません");
    EXPECT_EQ(RefusalStatement({TFileFault::NotOfKind}, PageKind), "ページファイルではありません");
    // The road's own places stay for it to fill.
    EXPECT_EQ(RefusalClause({TFileFault::InUse}), "%1が使用中である");
    // Where the system's reasons stand: the system's own words for its error.
    EXPECT_EQ(RefusalSystemWords({TFileFault::System, EACCES}), denied);
    EXPECT_EQ(RefusalSystemWords({TFileFault::Missing, ENOENT}), std::strerror(ENOENT));
}

// The refusal a system's error stands for.
TEST(FileRefusal, TheSystemsErrorsAreTheirRefusals)
{
    EXPECT_EQ(TFileRefusal::OfError(0), TFileRefusal());
    EXPECT_FALSE(TFileRefusal::OfError(0));
    EXPECT_EQ(TFileRefusal::OfError(ENOENT), (TFileRefusal{TFileFault::Missing, ENOENT}));
    EXPECT_EQ(TFileRefusal::OfError(ENOMEM), (TFileRefusal{TFileFault::NoMemory, ENOMEM}));
    EXPECT_EQ(TFileRefusal::OfError(EROFS), (TFileRefusal{TFileFault::System, EROFS}));
    EXPECT_TRUE(TFileRefusal::OfError(EROFS));
}
