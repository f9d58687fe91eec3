// Lookups by code and name: exact matches, fallback rows, the title caption that follows the
// current kind, and FindCompo over records of several papers and kinds.
#include "model/CatalogueLookup.h"
#include "model/Globals.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One table entry: lookup wraps one of the finders and returns the index of the row it found, so
// four row types can share a single loop.
struct CodeCase {
    const char* table;
    std::function<int(const QString&)> lookup;
    QString code;
    int row;
};

TEST(CatalogueLookup, CodesMatchExactlyOrFallBack)
{
    // The results are used without a null check because these four finders answer an unknown code
    // with a fallback row.
    const auto paper = [](const QString& c) { return FindPaperDef(c)->Index; };
    const auto zoom = [](const QString& c) { return FindZoomDef(c)->Index; };
    const auto kind = [](const QString& c) { return FindKindDef(c)->Index; };
    const auto type = [](const QString& c) { return FindCompoTypeDef(c)->Index; };
    // The fallback rows are 2 for papers, 5 for zooms and 0 for kinds and types. Case, a trailing
    // space and a full-width letter each spoil a match, and "Z1" falls back to 5 instead of
    // matching the start of "Z10" or "Z100".
    const CodeCase cases[] = {
        {"paper", paper, "A6L", 7},        {"paper", paper, "a6l", 2},
        {"paper", paper, "A6L ", 2},       {"paper", paper, "", 2},
        {"paper", paper, "B5L", 11},       {"paper", paper, "Ａ6L", 2},
        {"zoom", zoom, "Z100", 1},         {"zoom", zoom, "Z10", 10},
        {"zoom", zoom, "Z1", 5},           {"zoom", zoom, "", 5},
        {"kind", kind, "ESTIMATED", 2},    {"kind", kind, "ESTIMATE", 0},
        {"kind", kind, "DELIVERED", 1},    {"kind", kind, "delivered", 0},
        {"type", type, "CELL", 9},         {"type", type, "label", 0},
        {"type", type, "", 0},             {"type", type, "MONEYEDIT", 4},
    };
    for (const CodeCase& c : cases)
        EXPECT_EQ(c.lookup(c.code), c.row) << c.table << " \"" << c.code.toStdString() << '"';
}

TEST(CatalogueLookup, EveryCodeFindsItsOwnRow)
{
    // Addresses are compared, not contents, so two rows with the same code would fail here.
    for (const typPaperDef& row : PaperDefs)
        EXPECT_EQ(FindPaperDef(row.Code), &row);
    for (const typZoomDef& row : ZoomDefs)
        EXPECT_EQ(FindZoomDef(row.Code), &row);
    for (const typKindDef& row : KindDefs)
        EXPECT_EQ(FindKindDef(row.Code), &row);
    for (const typCompoTypeDef& row : CompoTypeDefs)
        EXPECT_EQ(FindCompoTypeDef(row.Code), &row);
    for (const typCompoDef& row : CompoDefs)
        EXPECT_EQ(FindCompoDef(row.Name), &row);
}

// Tests that use the open document put back what they change.
class OpenDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedKind_ = Document.KindIndex;
        savedPaper_ = Document.PaperIndex;
    }
    void TearDown() override
    {
        // Records added by a test are removed here, so the next test does not find them in the
        // shared document.
        Document.ClearCompos();
        Document.KindIndex = savedKind_;
        Document.PaperIndex = savedPaper_;
        // Looking up the title rewrites the caption in the shared table from the current kind.
        // This must come after the kind is restored, or later tests would read a caption left by
        // this one.
        FindCompoDef("BillLabel");
    }

private:
    std::int32_t savedKind_ = 0;
    std::int32_t savedPaper_ = 0;
};

TEST_F(OpenDocument, TitleCaptionFollowsTheCurrentKind)
{
    const struct {
        std::int32_t kind;
        const char* title;
    } cases[] = {{kindDelivered, "納 品 書"}, {kindEstimated, "見 積 書"}, {kindBill, "請 求 書"}, {7, "請 求 書"}};
    // Kind 7 has no title of its own and gets the same one as kindBill.
    for (const auto& c : cases) {
        Document.KindIndex = c.kind;
        const typCompoDef* row = FindCompoDef("BillLabel");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Id, 0);
        EXPECT_EQ(row->Caption, QString::fromUtf8(c.title)) << "kind " << c.kind;
    }

    // Other names, and names not in the catalogue, leave the title as it was.
    Document.KindIndex = kindEstimated;
    // This lookup writes the estimate title; the kind then changes without another title lookup,
    // so the old caption must still be there at the end.
    FindCompoDef("BillLabel");
    Document.KindIndex = kindDelivered;
    const typCompoDef* year = FindCompoDef("YearEdit");
    ASSERT_NE(year, nullptr);
    EXPECT_EQ(year->Id, 23);
    // Unlike the code lookups, a name that is not found gives null, and the wrong case counts as
    // not found.
    EXPECT_EQ(FindCompoDef("billlabel"), nullptr);
    EXPECT_EQ(FindCompoDef("D_00_01"), nullptr);
    EXPECT_EQ(FindCompoDef(""), nullptr);
    EXPECT_EQ(CompoDefs[0].Caption, "見 積 書");
}

// Adds a record to the document and returns it, so a test can compare pointers. The tag goes into
// ZOrder, where it shows which record a search returned.
typDocCompo* addCompo(typDocument& doc, std::int32_t paper, std::int32_t kind, const QString& name, int tag)
{
    auto* c = new typDocCompo;
    c->PaperIndex = paper;
    c->KindIndex = kind;
    c->Name = name;
    c->ZOrder = tag;
    doc.Compos.Add(c);
    return c;
}

TEST(FindCompo, FindsTheFirstRecordOfTheCurrentPaperAndKind)
{
    typDocument doc;
    EXPECT_EQ(FindCompo(doc, "YearEdit"), nullptr) << "an empty document has no records";

    addCompo(doc, 3, kindBill, "YearEdit", 1);       // A4 landscape
    addCompo(doc, 2, kindDelivered, "YearEdit", 2);  // another kind
    typDocCompo* year = addCompo(doc, 2, kindBill, "YearEdit", 3);
    typDocCompo* note = addCompo(doc, 2, kindBill, "NoteLabel", 4);
    addCompo(doc, 2, kindBill, "NoteLabel", 5);      // a later duplicate
    addCompo(doc, 2, kindBill, "", 6);               // a record without a name
    addCompo(doc, 2, kindBill, "yearedit", 7);

    // The search looks only at records of the document's current paper and kind, so both are set
    // before it.
    doc.PaperIndex = 2;
    doc.KindIndex = kindBill;
    // Two earlier records share this name, but one differs in paper and the other in kind.
    EXPECT_EQ(FindCompo(doc, "YearEdit"), year);
    EXPECT_EQ(FindCompo(doc, "NoteLabel"), note) << "the earlier of two duplicates";
    EXPECT_EQ(FindCompo(doc, ""), nullptr) << "an empty name matches no record";
    EXPECT_EQ(FindCompo(doc, "YEAREDIT"), nullptr);
    EXPECT_EQ(FindCompo(doc, "Grid"), nullptr);

    // Changing only the paper makes the same name lead to record 1, while NoteLabel has no record
    // on this paper.
    doc.PaperIndex = 3;
    ASSERT_NE(FindCompo(doc, "YearEdit"), nullptr);
    EXPECT_EQ(FindCompo(doc, "YearEdit")->ZOrder, 1);
    EXPECT_EQ(FindCompo(doc, "NoteLabel"), nullptr);

    doc.PaperIndex = 2;
    doc.KindIndex = kindDelivered;
    EXPECT_EQ(FindCompo(doc, "YearEdit")->ZOrder, 2);
    doc.KindIndex = kindEstimated;
    EXPECT_EQ(FindCompo(doc, "YearEdit"), nullptr);
    EXPECT_EQ(doc.Compos.GetCount(), 7) << "searching changes nothing";

    doc.ClearCompos();
    // Paper 2 with this kind found a record before, so null now comes from the emptied list.
    doc.KindIndex = kindBill;
    EXPECT_EQ(FindCompo(doc, "YearEdit"), nullptr);
}

TEST_F(OpenDocument, FindCompoWithoutADocumentSearchesTheOpenOne)
{
    Document.PaperIndex = 0;
    Document.KindIndex = kindEstimated;
    // This record has the right paper and name but the wrong kind, and it comes first, so the
    // search has to pass over it.
    addCompo(Document, 0, kindDelivered, "Grid", 1);
    typDocCompo* grid = addCompo(Document, 0, kindEstimated, "Grid", 2);
    EXPECT_EQ(FindCompo("Grid"), grid);
}

} // namespace
