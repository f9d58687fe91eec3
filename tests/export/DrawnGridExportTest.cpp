// A drawn grid exported by a whole report run into an XML report document, read back with
// xmllint: its frame reaches the file with its lines.
#include "XDocumentSupport.h"

#include "report/controls/QRPGrid.h"
#include "report/core/QRBands.h"
#include "report/core/RororAvu.h"
#include "tests/report/FakePrinters.h"

#include "platform/gui/Forms.h"

#include <QTemporaryDir>

using namespace xdoctest;

// Builds a report in code, with a title band holding a grid of two columns and two rows, and
// exports it to an XML file. XPath counts on that file then tell the grid's inner lines from its
// frame by the attributes of the graphic items.
TEST(DrawnGridExport, TheFrameReachesTheFileWithTheLines)
{
    SKIP_WITHOUT_XMLLINT();
    ScopedFakePrinters none;
    TForm form{nullptr};
    auto* report = new TRororAvu(&form);
    report->SetParent(&form);
    report->SetUnits(TQRUnit::MM);
    report->ShowProgress = false;
    TQRBand* title = report->CreateBand(rbTitle);
    // In millimetres the band is 40 long and the grid spans 5 to 25, so it fits inside.
    title->Size()->SetValue(TQRBandValue::Length, 40);
    auto* grid = new TQRPGrid(&form);
    grid->SetParent(title);
    grid->SetName(QStringLiteral("Grid"));
    grid->SetColumns(2);
    grid->SetRows(2);
    grid->Size()->SetValue(TQRSizeValue::Left, 10);
    grid->Size()->SetValue(TQRSizeValue::Top, 5);
    grid->Size()->SetValue(TQRSizeValue::Width, 60);
    grid->Size()->SetValue(TQRSizeValue::Height, 20);
    // Indexes 0 to 3 switch on the four sides of the frame.
    for (int side = 0; side < 4; ++side)
        grid->Frame()->SetValue(side, true);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.xml"));
    TQRXDocumentFilter filter(path);
    report->ExportToFilter(&filter);

    const QString graphics = QStringLiteral("//Item[@Type='Graphic']");
    // Two rows leave one line between them, and so do two columns. The four frame sides together
    // must give one item, not four.
    EXPECT_EQ(XPath(path, QStringLiteral("count(%1[@SP='2'])").arg(graphics)), "1") << "the inner horizontal line";
    EXPECT_EQ(XPath(path, QStringLiteral("count(%1[@SP='3'])").arg(graphics)), "1") << "the inner vertical line";
    EXPECT_EQ(XPath(path, QStringLiteral("count(%1[@SP='0'][@FT='Out'])").arg(graphics)), "1") << "the frame";
}
