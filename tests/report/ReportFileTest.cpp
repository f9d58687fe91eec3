// Report definition files in text and binary form, the data sets expressions may name, and the
// screen's list of forms and data modules.
#include "tests/common/TestSupport.h"

#include "platform/gui/DataModule.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/FormBinary.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ListControls.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/CodePage.h"
#include "platform/win/MessageBoxScript.h"
#include "report/controls/QRLabel.h"
#include "report/core/QRBands.h"
#include "report/core/QRControllerBands.h"
#include "report/controls/QRLabelReport.h"
#include "report/core/RororAvu.h"
#include "report/expr/QRDataSet.h"
#include "report/expr/QRFormDataSets.h"
#include "report/tools/QRExtra.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

// Writes the binary component stream, value by value.
class StreamWriter {
public:
    // The four signature bytes open the stream, so an otherwise empty writer already yields a
    // valid start.
    StreamWriter() { b_.append("TPF0", 4); }
    // An object is its class name and its own name, then properties up to a zero byte, then child
    // objects up to another zero byte. Each complete object therefore needs two End calls, even
    // when it has no children.
    StreamWriter& Object(const char* cls, const char* name) { return shortString(cls).shortString(name); }
    // A zero reads as a name of length 0. That is how it can close a property list and a child
    // list alike.
    StreamWriter& End() { return byte(0); }
    StreamWriter& Prop(const char* name) { return shortString(name); }
    // The first byte of a value gives its type and decides how many bytes follow. The writer does
    // not check that v fits, so the caller picks the width: 100 goes in one byte, 300 needs Int16.
    StreamWriter& Int8(int v) { return byte(2).byte(std::uint8_t(v)); }
    StreamWriter& Int16(int v) { return byte(3).le(std::uint16_t(v), 2); }
    StreamWriter& Int32(std::int32_t v) { return byte(4).le(std::uint32_t(v), 4); }
    StreamWriter& Ident(const char* v) { return byte(7).shortString(v); }
    StreamWriter& True() { return byte(9); }
    // The length takes one byte, so the text may have at most 255 bytes, counted after conversion
    // to the code page.
    StreamWriter& Ansi(const QByteArray& v) { return byte(6).byte(std::uint8_t(v.size())).raw(v); }
    // The length counts UTF-16 units, not bytes, so the data that follows is twice as long as the
    // number says.
    StreamWriter& Wide(const QString& v)
    {
        byte(18).le(std::uint32_t(v.size()), 4);
        for (QChar c : v)
            le(c.unicode(), 2);
        return *this;
    }
    // The members are written as names one after another, and an empty name closes the set.
    StreamWriter& Set(std::initializer_list<const char*> members)
    {
        byte(11);
        for (const char* m : members)
            shortString(m);
        return byte(0);
    }
    // Puts bytes in unchecked, which the damaged streams below use for value types and lengths the
    // other methods would not write.
    StreamWriter& Raw(const QByteArray& bytes) { return raw(bytes); }
    const QByteArray& Bytes() const { return b_; }

private:
    StreamWriter& byte(std::uint8_t v)
    {
        b_.append(char(v));
        return *this;
    }
    // Lowest byte first: 300 is 0x012C and goes out as 2C 01. The shift binds tighter than the
    // mask, so the expression needs no further brackets.
    StreamWriter& le(std::uint32_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            b_.append(char(v >> (8 * i) & 0xFF));
        return *this;
    }
    StreamWriter& raw(const QByteArray& v)
    {
        b_.append(v);
        return *this;
    }
    // One length byte, then the characters without a closing zero, so names are limited to 255
    // bytes.
    StreamWriter& shortString(const char* s) { return byte(std::uint8_t(qstrlen(s))).raw(QByteArray(s)); }
    QByteArray b_;
};

// The reference for both forms: reportBinary has to give the same names, values and order, so a
// change here needs the same change there.
const char* const reportText = R"(object ReportForm: TForm
  Left = 0
  Caption = 'Invoice'
  object Report1: TRororAvu
    Zoom = 100
    ReportTitle = '請求書'
    ShowProgress = True
    object TitleBand1: TQRBand
      BandType = rbTitle
      object Label1: TQRLabel
        Left = 300
        Caption = '御請求書 #1'
        Font.Style = [fsBold, fsItalic]
      end
    end
  end
end
)";

// The same description in binary form.
QByteArray reportBinary()
{
    // The title is written in code page bytes and the label's caption as wide text, so both string
    // encodings are compared with the text form. The End that closes a line ends that object's
    // properties, not the object.
    StreamWriter w;
    w.Object("TForm", "ReportForm").Prop("Left").Int8(0).Prop("Caption").Ansi("Invoice").End();
    w.Object("TRororAvu", "Report1").Prop("Zoom").Int8(100);
    w.Prop("ReportTitle").Ansi(UnicodeToAnsi(QStringLiteral("請求書"))).Prop("ShowProgress").True().End();
    w.Object("TQRBand", "TitleBand1").Prop("BandType").Ident("rbTitle").End();
    w.Object("TQRLabel", "Label1").Prop("Left").Int16(300).Prop("Caption").Wide(QStringLiteral("御請求書 #1"));
    w.Prop("Font.Style").Set({"fsBold", "fsItalic"}).End();
    w.End().End().End().End();  // label's, band's, report's and form's children
    return w.Bytes();
}

// The same byte order as StreamWriter::le, for the resource headers, which are built in a plain
// byte array.
void putLe(QByteArray& b, std::uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b.append(char(v >> (8 * i) & 0xFF));
}

// A 32-bit resource file: the empty entry, then the stream as RCDATA named REPORT1.
QByteArray in32BitResourceFile(const QByteArray& stream)
{
    // The empty entry has no data and a header of 32 bytes: two sizes of 4, four words of 2 and 16
    // zero bytes.
    QByteArray b;
    putLe(b, 0, 4);
    putLe(b, 32, 4);
    putLe(b, 0xFFFF, 2);
    putLe(b, 0, 2);
    putLe(b, 0xFFFF, 2);
    putLe(b, 0, 2);
    b.append(QByteArray(16, '\0'));
    QByteArray header;
    // 0xFFFF says that the type is a number and not a name. The entry's own name follows as UTF-16
    // text with a closing zero.
    putLe(header, 0xFFFF, 2);
    putLe(header, 10, 2);  // RT_RCDATA
    for (QChar c : QStringLiteral("REPORT1"))
        putLe(header, c.unicode(), 2);
    putLe(header, 0, 2);
    // The 8 stands for the two size fields, which are written later but count towards the
    // alignment. Type and name take 20 bytes here, so 28 is already a multiple of 4 and nothing is
    // added; a name of another length may need padding.
    while ((header.size() + 8) % 4)
        header.append('\0');
    header.append(QByteArray(16, '\0'));  // versions, flags, language, characteristics
    putLe(b, std::uint32_t(stream.size()), 4);
    // The header size includes both size fields: 36 + 8 = 44 bytes for this name.
    putLe(b, std::uint32_t(header.size() + 8), 4);
    b += header + stream;
    return b;
}

// A 16-bit resource file of the stream.
QByteArray in16BitResourceFile(const QByteArray& stream)
{
    QByteArray b;
    // The 16-bit layout marks a numeric type with a single 0xFF byte, uses one byte per character
    // for the name and has no padding.
    b.append(char(0xFF));
    putLe(b, 10, 2);
    // The explicit length of 8 takes in the literal's closing zero after seven characters.
    b.append("REPORT1", 8);  // with its 0
    putLe(b, 0x1030, 2);
    putLe(b, std::uint32_t(stream.size()), 4);
    return b + stream;
}

// Compares two trees, lines aside.
void expectSameTree(const FormObject& a, const FormObject& b)
{
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.className, b.className);
    // The sizes are asserted, not just expected, because the loops index both lists by the size of
    // one. A failed assertion leaves this call alone, so the caller goes on with the next child.
    ASSERT_EQ(a.properties.size(), b.properties.size()) << a.name.toStdString();
    for (size_t i = 0; i < a.properties.size(); ++i) {
        const FormValue &x = a.properties[i].value, &y = b.properties[i].value;
        EXPECT_EQ(a.properties[i].name, b.properties[i].name);
        EXPECT_EQ(x.kind, y.kind) << a.properties[i].name.toStdString();
        EXPECT_EQ(x.integer, y.integer);
        EXPECT_EQ(x.text, y.text);
        EXPECT_EQ(x.set, y.set);
    }
    ASSERT_EQ(a.children.size(), b.children.size());
    for (size_t i = 0; i < a.children.size(); ++i)
        expectSameTree(a.children[i], b.children[i]);
}

// The folder and its files are removed when the object goes, so it has to outlive every load from
// its paths.
struct TempFolder {
    QTemporaryDir dir;
    QString write(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        // EXPECT and not ASSERT, since googletest's fatal checks can stand only in functions
        // returning void. The path is returned even when writing failed.
        EXPECT_TRUE(testsupport::writeFile(path, bytes));
        return path;
    }
};

} // namespace

TEST(BinaryForm, ReadsAsTheSameTreeAsTheTextPlainOrInResourceFiles)
{
    // The text form is parsed once and serves as the reference tree for all the containers.
    const FormObject text = ParseFormText(QString::fromUtf8(reportText), QStringLiteral("report.txt"));
    // ParseFormBinary is told the format, while ParseFormData gets the same bytes, and later plain
    // text, and has to work out the format itself.
    for (const QByteArray& bytes : {reportBinary(), in32BitResourceFile(reportBinary()), in16BitResourceFile(reportBinary())}) {
        EXPECT_TRUE(LooksLikeBinaryForm(bytes));
        expectSameTree(ParseFormBinary(bytes, QStringLiteral("report.bin")), text);
        expectSameTree(ParseFormData(bytes, QStringLiteral("report.bin")), text);
    }
    // Text written in code page 932 reads too.
    expectSameTree(ParseFormData(UnicodeToAnsi(QString::fromUtf8(reportText)), QStringLiteral("report.txt")), text);
}

TEST(BinaryForm, DamagedStreamsAreRefusedWithoutReadingPastTheData)
{
    const QByteArray good = reportBinary();
    // Every cut is refused (the last byte closes the form).
    for (qsizetype n = 0; n < good.size(); ++n)
        EXPECT_THROW(ParseFormBinary(good.left(n), QStringLiteral("cut.bin")), EFormError) << n;
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The assignment copies the bytes, so it does not matter that the temporary writer is gone
    // after this line.
    QByteArray deep = StreamWriter().Bytes();
    // Each round adds nine bytes: a class name, a name and the zero that ends the properties. What
    // follows is then read as the first child, giving 200 levels. The literal is split before the
    // A because a hex escape would otherwise take that letter as one of its digits.
    for (int i = 0; i < 200; ++i)
        deep += QByteArray("\x05TForm\x01" "A\x00", 9);  // an object without properties, then its first child
    // Byte 1 opens a list, so this is 100000 lists, each inside the one before. A reader that
    // recursed without a limit could run out of stack before reaching the end of the data.
    QByteArray deepList = StreamWriter().Object("TForm", "F").Prop("L").Bytes() + QByteArray(100000, '\x01');
    // The lengths are picked to trip size arithmetic. FF FF FF FF is -1 as a signed number, and 00
    // 00 00 40 is 2^30 wide characters, whose 2^31 bytes no longer fit a signed 32-bit integer.
    // The last case cuts at byte 60, inside the second entry's header, which runs from 32 to 76.
    // The explicit array sizes keep zero bytes that a plain C string would end at.
    const std::vector<Case> cases = {
        {"unknown value type", StreamWriter().Object("TForm", "F").Prop("X").Raw(QByteArray(1, char(99))).Bytes()},
        {"binary longer than the data", StreamWriter().Object("TForm", "F").Prop("X").Raw(QByteArray("\x0A\xFF\xFF\xFF\x7F", 5)).Bytes()},
        {"negative length", StreamWriter().Object("TForm", "F").Prop("X").Raw(QByteArray("\x0C\xFF\xFF\xFF\xFF", 5)).Bytes()},
        {"wide string longer than the data", StreamWriter().Object("TForm", "F").Prop("X").Raw(QByteArray("\x12\x00\x00\x00\x40", 5)).Bytes()},
        {"objects nested without end", deep},
        {"lists nested without end", deepList},
        {"resource file without a stream", in32BitResourceFile(QByteArray("XXXX"))},
        {"resource entry larger than the file", in32BitResourceFile(good).left(60)},
    };
    for (const Case& c : cases)
        EXPECT_THROW(ParseFormBinary(c.bytes, QStringLiteral("bad.bin")), EFormError) << c.what;
    // Text nests no deeper either.
    QString deepText;
    // The text names 200 objects, none of them closed, so each becomes a child of the one before,
    // as in the binary case.
    for (int i = 0; i < 200; ++i)
        deepText += QStringLiteral("object A%1: TPanel\n").arg(i);
    EXPECT_THROW(ParseFormText(deepText, QStringLiteral("deep.txt")), EFormError);
    EXPECT_THROW(ParseFormText(QStringLiteral("object F: TForm\n X = ") + QString(100000, u'('), QStringLiteral("deep.txt")), EFormError);
}

TEST(ReportFile, TextAndBinaryFilesLoadIntoAReportOnAHiddenForm)
{
    // Collects the message boxes, so that the check after the loop can show that a good file
    // raises none.
    TMessageBoxScript boxes;
    TempFolder folder;
    // Counts are compared with this starting value because other forms may already be on the
    // screen list.
    const int forms = Screen()->FormCount();
    for (const QString& path : {folder.write("text.qr2", QByteArray(reportText)), folder.write("binary.qr2", reportBinary()),
                                folder.write("resource.qr2", in32BitResourceFile(reportBinary()))}) {
        TRororAvu* report = QRLoadReport(path);
        ASSERT_NE(report, nullptr) << path.toStdString();
        EXPECT_EQ(report->ReportTitle, QStringLiteral("請求書"));
        EXPECT_EQ(Screen()->FormCount(), forms + 1);
        TQRCustomBand* title = report->Bands()->TitleBand();
        ASSERT_NE(title, nullptr);
        // The label is looked up through the report's owner: the hidden form owns all the
        // components, while Parent, checked below, gives the band the label sits on.
        auto* label = dynamic_cast<TQRLabel*>(report->Owner()->FindComponent(QStringLiteral("Label1")));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetCaption(), QStringLiteral("御請求書 #1"));
        EXPECT_EQ(label->Parent(), title);
        EXPECT_TRUE(label->Font()->Style().Contains(fsBold));
        // Freeing the report has to take its hidden form along, or the count would grow by one
        // with each file.
        QRFreeReport(report);
        EXPECT_EQ(Screen()->FormCount(), forms);
    }
    EXPECT_TRUE(boxes.Boxes().empty());

    // Label sheets and sub-detail bands load as well.
    const char* labels = R"(object F: TForm
  object Labels: TQRPRororavu
    PrepareAutomatically = True
    LabelSettings.FirstLabel = 3
    object Detail: TQRBand
      BandType = rbDetail
    end
    object Lines: TQRSubDetail
      Master = Labels
    end
  end
end
)";
    TRororAvu* sheet = QRLoadReport(folder.write("labels.qr2", QByteArray(labels)));
    auto* labelReport = dynamic_cast<TQRPRororavu*>(sheet);
    ASSERT_NE(labelReport, nullptr);
    EXPECT_EQ(labelReport->LabelSettings()->FirstLabel(), 3);
    auto* lines = dynamic_cast<TQRSubDetail*>(sheet->Owner()->FindComponent(QStringLiteral("Lines")));
    ASSERT_NE(lines, nullptr);
    // Master is given by name in the file, so the loader has to turn the text Labels into a
    // pointer to the report itself.
    EXPECT_EQ(lines->Master(), sheet);
    QRFreeReport(sheet);
}

TEST(ReportFile, AFileThatFailsIsReportedAndLeavesNothingBehind)
{
    TMessageBoxScript boxes;
    TempFolder folder;
    const int forms = Screen()->FormCount();
    // The unknown class is the innermost object, so form, report and band come before it in the
    // file and must not be left behind when loading fails.
    const QByteArray broken = QByteArray(reportText).replace("TQRLabel", "TNoSuchLabel");
    // A band at the root: its properties are not the form's.
    const QByteArray bandAtRoot("object B: TQRBand\n  BandType = rbTitle\nend\n");
    // Files of 2 GB, judged unread: one that begins as no description does, one longer than any.
    const auto huge = [&](const char* name, const QByteArray& head) {
        // Growing the file pads it with zeros up to 2^31 bytes. Without a check on its start and
        // size, a load would pull all of that into memory.
        const QString path = folder.write(name, head);
        EXPECT_TRUE(QFile(path).resize(qint64(1) << 31));
        return path;
    };
    // Six ways to fail: an unknown class, a cut stream, a band as root, a file that is not there,
    // and the two huge ones. All must end alike, with a null result, one message box and no extra
    // form.
    for (const QString& path : {folder.write("broken.qr2", broken), folder.write("cut.qr2", reportBinary().left(80)),
                                folder.write("band.qr2", bandAtRoot), folder.dir.filePath(QStringLiteral("missing.qr2")),
                                huge("zeros.qr2", QByteArray()), huge("long.qr2", reportText)}) {
        const size_t before = boxes.Boxes().size();
        // The load runs inside the callback so that the bytes read during it can be counted. Below
        // 4096 means that the huge files are turned down after a small read at most.
        const testsupport::ReadCount read = testsupport::readBy([&] { EXPECT_EQ(QRLoadReport(path), nullptr) << path.toStdString(); });
        ASSERT_GE(read.bytes, 0) << "the kernel counts no reads of this process";
        EXPECT_LT(read.bytes, 4096) << path.toStdString();
        // Asserted before back() is called, which is undefined on an empty list.
        ASSERT_EQ(boxes.Boxes().size(), before + 1);
        EXPECT_EQ(boxes.Boxes().back().Text, QStringLiteral("Error loading report"));
        EXPECT_EQ(Screen()->FormCount(), forms) << "the half-built form went";
    }
    // A file whose first component is not a report answers none quietly.
    const size_t before = boxes.Boxes().size();
    // The form itself is well made, so no error is shown. The caller learns of the missing report
    // from the null result alone, and the form still has to go.
    EXPECT_EQ(QRLoadReport(folder.write("panel.qr2", "object F: TForm\n object P: TPanel\n end\nend\n")), nullptr);
    EXPECT_EQ(boxes.Boxes().size(), before);
    EXPECT_EQ(Screen()->FormCount(), forms);
}

TEST(AllDataSets, TheFormsDataSetsThenThoseOfTheDataModules)
{
    // The new module's index is the old count, which is used below to fetch it.
    const int modules = Screen()->DataModuleCount();
    TForm form(nullptr);
    new TQRMemDataSet(QStringLiteral("Customers"), &form);
    auto* panel = new TPanel(&form);
    // Owned by the panel and not by the form, so finding it means descending into owned
    // components. It is listed where the panel stands, between Customers and Items.
    new TQRMemDataSet(QStringLiteral("OnPanel"), panel);
    new TQRMemDataSet(QStringLiteral("Items"), &form);
    auto module = std::make_unique<TDataModule>(nullptr);
    auto* shared = new TQRMemDataSet(QStringLiteral("Shared"), module.get());
    EXPECT_EQ(Screen()->DataModuleCount(), modules + 1);
    EXPECT_EQ(Screen()->DataModules(modules), module.get());

    // The returned list belongs to the caller, hence the unique_ptr.
    std::unique_ptr<TStringList> formOnly(AllDataSets(&form, false));
    EXPECT_EQ(formOnly->CommaText(), QStringLiteral("Customers,OnPanel,Items"));
    std::unique_ptr<TStringList> all(AllDataSets(&form, true));
    EXPECT_EQ(all->CommaText(), QStringLiteral("Customers,OnPanel,Items,Shared"));
    // The list holds each data set as the object beside its name, so an entry leads straight to
    // the data set.
    EXPECT_EQ(all->GetObject(3), shared);
    // Destroying the module has to take it off the screen's list. From here on the list in all
    // must not be used to reach the shared data set.
    module.reset();
    EXPECT_EQ(Screen()->DataModuleCount(), modules);
}

TEST(FontSizeCombo, ReplacesTheItemsWithTheSixteenSizes)
{
    TForm form(nullptr);
    TComboBox combo(&form);
    combo.SetParent(&form);
    // The old entry shows that filling the box replaces its items: adding to them would give 17.
    combo.Items()->Add(QStringLiteral("old"));
    PopulateFontSizeCombo(&combo);
    ASSERT_EQ(combo.Items()->Count(), 16);
    EXPECT_EQ(combo.Items()->Get(0), QStringLiteral("8"));
    EXPECT_EQ(combo.Items()->Get(12), QStringLiteral("28"));
    EXPECT_EQ(combo.Items()->Get(15), QStringLiteral("72"));
}
