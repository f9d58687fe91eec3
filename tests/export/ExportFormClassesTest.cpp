// A report form that holds every web-only control, a style controller, every filter component
// and an XML report document loads from its description, and their stored properties arrive.
#include "ExportUnitSettings.h"

#include "tests/report/FakePrinters.h"

#include "report/export/QRExportSettings.h"
#include "report/export/html/QRHTMLDocumentFilter.h"
#include "report/export/html/QRHTMLFilter.h"
#include "report/export/pdf/QRPDFFilter.h"
#include "report/export/register/QRExportClasses.h"
#include "report/export/register/QRExportComponents.h"
#include "report/export/text/QRXLSXFilter.h"
#include "report/export/xdoc/QRXDocument.h"
#include "report/export/xdoc/QRXDocumentFilter.h"
#include "report/export/xdoc/QRXMLSFilter.h"

#include "report/controls/QRWebControls.h"
#include "report/controls/QRWebFrames.h"
#include "report/controls/QRWebScriptControls.h"
#include "report/core/RororAvu.h"

#include "platform/gui/FormReader.h"
#include "platform/gui/Forms.h"

#include <gtest/gtest.h>

namespace {

// The description: the document first, so that it names a report made after it.
const char* const kWebForm = R"(object F: TForm
  object Viewer: TQRXDocument
    Rororavu = Report
    Showthumbs = True
    InitViewerZoomState = qrZoomToWidth
    InitViewerState = wsMaximized
    InitViewerZoom = 150
    ReportTitle = 'Monthly'
    OnClick = Nowhere
    Left = 8
    Top = 8
  end
  object Look: TStyleController
    QRWebColor = '#102030'
    BorderPixelWidth = 2
    WebCursor = not_allowed
    Font.Name = 'IPAGothic'
    Left = 40
    Top = 8
  end
  object Csv: TQRCSVFilter
    Separator = ';'
    TextEncoding = UTF8Encoding
  end
  object Xls: TQRExcelFilter
    UseXLColumns = True
  end
  object Rtf: TQRRTFFilter
  end
  object Txt: TQRTextFilter
  end
  object Wmf: TQRWMFFilter
    Enhanced = True
  end
  object Pdf: TQRPDFFilter
    CompressionOn = False
    Codepage = '1252'
    MetaData.Strings = (
      'Keywords, invoices')
  end
  object Xlsx: TQRXLSXFilter
    WorkSheetname = 'Bills'
    ColumnWidths.Strings = (
      '12'
      '30')
  end
  object Html: TQRHTMLFilter
    PictureDir = 'pics'
    ImageLinkPrefix = 'img'
  end
  object Xml: TQRXMLSFilter
    TextEncoding = UTF8Encoding
  end
  object Report: TRororAvu
    ShowProgress = False
    object Band: TQRBand
      BandType = rbTitle
      object Heading: TQRWebLabel
        Caption = 'Sales'
        QRWebColor = '#00FF00'
        WebStyle.Strings = (
          'Look')
        BorderStyle = b_dashed
        BorderWidth = b_thick
        RoundedCorners = True
      end
      object Fetch: TQRWebButton
        ButtonAction = post
        DisplayControl = 'Content'
        WebInputName = 'Query, Choice'
        ClickScript.Strings = (
          'go();')
        ReportWindowWidth = 640
      end
      object Choice: TQRWebDropList
        Items.Strings = (
          'A'
          'B')
      end
      object Clock: TQRWebData
        DataType = wTimehhmm
        UpdateInterval = 30
      end
      object Main: TQRWebMenu
        MenuMode = mainMenu
      end
      object Entry: TQRWebMenuOption
        ParentMenu = 'Main'
      end
      object More: TQRDropDown
        DropDownLoadMethod = lm_get
        DropHeight = 80
      end
      object Content: TQRReportFrame
        FrameMode = subForm
        WebStyle.Strings = (
          'Look')
        BorderPixelWidth = 3
      end
      object Query: TQRWebInput
        InitialValue = 'x'
      end
      object Whole: TQRWebCheckBox
        CheckBoxStyle = cbImage
        CheckedText = 'yes'
      end
      object Paint: TQRWebCanvas
        RenderCode.Strings = (
          'ctx.fill();')
      end
      object Bar: TQRWebSplitter
        Direction = LeftRight
        ActionMode = drag
        Alignment = taCenter
        QRWebColor = '#808080'
      end
      object Picture: TQRWebImage
      end
      object Finder: TQRWebFinder
        SearchInput = 'Query'
        NoTextErrorMsg = 'none'
      end
      object Index: TQRWebIndex
        IndexControl = 'Heading'
      end
      object Extract: TQRWebPageExtractor
        ContentFrame = 'Content'
      end
      object Cross: TQRWebCrossTab
        HeadingColor = clRed
        Padding = 7
      end
      object Pages: TQRWebPageSelect
        PageInput = 'Query'
      end
      object Tabs: TQRWebTabs
        TabButtons = 'Fetch'
        SelectedColor = '#FF0000'
      end
    end
  end
end
)";

// Looks a component up on the form by its name in the description and casts it to T. The result is
// null both when the name is absent and when the component is of another class. EXPECT_NE records
// the failure with the name but lets the test go on, so a caller that uses the pointer over
// several lines stops on null with ASSERT_TRUE first.
template <class T>
T* formComponent(TForm& form, const char* name)
{
    auto* found = dynamic_cast<T*>(form.FindComponent(QString::fromLatin1(name)));
    EXPECT_NE(found, nullptr) << name;
    return found;
}


} // namespace

// The form is read once, and the checks then go through it roughly in the order of the
// description: the document, the style controller, the filters, then the controls on the band.
TEST(ExportFormClasses, AFormOfWebControlsFiltersAndADocumentLoads)
{
    // The two guards are declared before the form, so they are destroyed after it, once the form's
    // components are gone.
    const ScopedFakePrinters none;
    // Some stored values below land in variables of a filter's unit and not in the component, so
    // they would outlast the form and reach later tests if they were not put back.
    const exporttest::UnitSettingsRestore restore;
    // The description gives its classes as text, so they have to be registered before the reader
    // meets the first object line.
    RegisterExportFormClasses();
    TForm form(nullptr);
    // Viewer's OnClick names Nowhere, a handler this test never sets up, so the read also has to
    // get past an event with no method behind it.
    ReadFormText(&form, QString::fromUtf8(kWebForm), QStringLiteral("web.form"));

    auto* report = formComponent<TRororAvu>(form, "Report");
    auto* viewer = formComponent<TQRXDocument>(form, "Viewer");
    ASSERT_TRUE(report && viewer);
    // Report is the last top-level object, created after Viewer and the nine filters, so the
    // reference can be bound only later in the read. The check compares the pointer, not the name.
    EXPECT_EQ(viewer->Rororavu(), report) << "a report named before it exists";
    EXPECT_TRUE(viewer->FShowthumbs);
    EXPECT_EQ(viewer->FInitZoomState, qrZoomToWidth);
    EXPECT_EQ(viewer->FInitWindowState, wsMaximized);
    // The zoom number is kept beside the zoom state: fitting to the width does not replace the
    // stored 150.
    EXPECT_EQ(viewer->FInitZoom, 150);
    EXPECT_EQ(viewer->FTitle, QStringLiteral("Monthly"));

    auto* look = formComponent<TStyleController>(form, "Look");
    ASSERT_TRUE(look);
    // The style controller gives its colour back as the text that was stored.
    EXPECT_EQ(look->QRWebColor(), QStringLiteral("#102030"));
    EXPECT_EQ(look->Values().BorderPixelWidth, 2);
    // The description says not_allowed while the constant is wc_not_allowed, so stored words are
    // mapped to values and need not match the C++ names. ButtonAction below does the same with
    // post and baPost.
    EXPECT_EQ(look->Values().WebCursor, wc_not_allowed);
    // Font.Name is a dotted path: the value goes to the Font object the controller holds, not to
    // the controller.
    EXPECT_EQ(look->Font()->Name(), QStringLiteral("IPAGothic"));

    // Each component offers its filter while it exists, and its settings are the unit's.
    for (const char* ext : {"CSV", "XLS", "RTF", "TXT", "WMF", "PDF", "XLSX", "HTM", "QRX"})
        EXPECT_NE(QRExportFilterLibrary->GetFilterByExtension(QString::fromLatin1(ext)), nullptr) << ext;
    // Csv's quoted ';' arrives as a single character. It is read from the unit, so no component
    // pointer is needed here.
    EXPECT_EQ(QRExportUnit::Separator, u';');
    EXPECT_EQ(QRExportUnit::TextEncoding, UTF8Encoding);
    EXPECT_TRUE(QRExportUnit::UseXLColumns);
    EXPECT_TRUE(formComponent<TQRWMFFilter>(form, "Wmf")->Enhanced()) << "the stored value follows the constructor's";
    auto* pdf = formComponent<TQRPDFFilter>(form, "Pdf");
    ASSERT_TRUE(pdf);
    EXPECT_FALSE(pdf->CompressionOn);
    // CompressionOn belongs to the component, but the code page and the metadata are read from the
    // unit. The code page is text, hence the quotes around 1252 in the description.
    EXPECT_EQ(QRPDFFilt::Codepage, QStringLiteral("1252"));
    // The comma does not split the entry, which stays one line of the list. trimmed() drops the
    // line end that the list's text carries after its last line.
    EXPECT_EQ(QRPDFFilt::MetaData().Text().trimmed(), QStringLiteral("Keywords, invoices"));
    auto* xlsx = formComponent<TQRXLSXFilter>(form, "Xlsx");
    ASSERT_TRUE(xlsx);
    EXPECT_EQ(xlsx->WorkSheetname(), QStringLiteral("Bills"));
    // The widths stay text, one entry for each line of the description and in the same order.
    EXPECT_EQ(xlsx->ColumnWidths, QStringList({QStringLiteral("12"), QStringLiteral("30")}));
    auto* html = formComponent<TQRHTMLFilter>(form, "Html");
    ASSERT_TRUE(html);
    EXPECT_EQ(html->PictureDir(), QStringLiteral("pics"));
    EXPECT_EQ(html->ImageLinkPrefix, QStringLiteral("img"));
    // Xml stores its encoding in a variable of its own unit, apart from the one Csv set above, so
    // both are checked.
    EXPECT_EQ(QRXMLUnit::TextEncoding, UTF8Encoding);

    // Heading sits inside Band inside Report, yet it is found from the form, so nested components
    // must be reachable there by name.
    auto* heading = formComponent<TQRWebLabel>(form, "Heading");
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->GetCaption(), QStringLiteral("Sales"));
    // Here the stored web colour is also turned into the control's numeric colour: '#00FF00'
    // becomes 0x00FF00. Pure green has the same value whether red or blue comes first.
    EXPECT_EQ(heading->Color(), TColor(0x00FF00));
    // The style is held as the name of the controller, not as a pointer to it.
    EXPECT_EQ((*heading->WebStyle())[0], QStringLiteral("Look"));
    EXPECT_EQ(heading->Border.BorderStyle, b_dashed);
    EXPECT_EQ(heading->Border.BorderWidth, b_thick);
    EXPECT_TRUE(heading->RoundedCorners);
    auto* fetch = formComponent<TQRWebButton>(form, "Fetch");
    ASSERT_TRUE(fetch);
    EXPECT_EQ(fetch->ButtonAction, baPost);
    // Content comes after Fetch in the description, so it does not exist yet when this name is
    // set. A setter that insisted on an existing control would lose the value.
    EXPECT_EQ(fetch->DisplayControl(), QStringLiteral("Content")) << "names are taken as stored while loading";
    // Two names in one string, kept with the comma and the space. Query and Choice are also
    // created after Fetch.
    EXPECT_EQ(fetch->WebInputName(), QStringLiteral("Query, Choice"));
    EXPECT_EQ((*fetch->ClickScript())[0], QStringLiteral("go();"));
    EXPECT_EQ(fetch->ReportWindowWidth, 640);
    EXPECT_EQ(formComponent<TQRWebDropList>(form, "Choice")->Items()->Count(), 2);
    EXPECT_EQ(formComponent<TQRWebData>(form, "Clock")->DataType, wTimehhmm);
    EXPECT_EQ(formComponent<TQRWebMenuOption>(form, "Entry")->ParentMenu(), QStringLiteral("Main"));
    EXPECT_EQ(formComponent<TQRDropDown>(form, "More")->DropDownLoadMethod, lm_get);
    auto* content = formComponent<TQRReportFrame>(form, "Content");
    ASSERT_TRUE(content);
    EXPECT_EQ(content->FrameMode, subForm);
    // The description lists border properties directly on the control, but they are kept in its
    // Border member, as for Heading.
    EXPECT_EQ(content->Border.BorderPixelWidth, 3);
    EXPECT_EQ(formComponent<TQRWebInput>(form, "Query")->InitialValue, QStringLiteral("x"));
    EXPECT_EQ(formComponent<TQRWebCheckBox>(form, "Whole")->CheckBoxStyle, cbImage);
    EXPECT_EQ((*formComponent<TQRWebCanvas>(form, "Paint")->RenderCode())[0], QStringLiteral("ctx.fill();"));
    auto* bar = formComponent<TQRWebSplitter>(form, "Bar");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->Direction, LeftRight);
    EXPECT_EQ(bar->ActionMode, drag);
    // The stored property is called Alignment, while the member that receives it is TextAlignment.
    EXPECT_EQ(bar->TextAlignment, taCenter);
    EXPECT_EQ(bar->QRWebColor(), QStringLiteral("#808080"));
    // Picture has no stored properties, so being found with the right class is the whole check.
    EXPECT_NE(formComponent<TQRWebImage>(form, "Picture"), nullptr);
    EXPECT_EQ(formComponent<TQRWebFinder>(form, "Finder")->SearchInput(), QStringLiteral("Query"));
    EXPECT_EQ(formComponent<TQRWebIndex>(form, "Index")->IndexControl, QStringLiteral("Heading"));
    EXPECT_EQ(formComponent<TQRWebPageExtractor>(form, "Extract")->ContentFrame(), QStringLiteral("Content"));
    // This colour is stored as a named constant, unlike the '#' texts used for the web colours.
    EXPECT_EQ(formComponent<TQRWebCrossTab>(form, "Cross")->HeadingColor, clRed);
    EXPECT_EQ(formComponent<TQRWebCrossTab>(form, "Cross")->Padding, 7);
    EXPECT_EQ(formComponent<TQRWebPageSelect>(form, "Pages")->PageInput(), QStringLiteral("Query"));
    EXPECT_EQ(formComponent<TQRWebTabs>(form, "Tabs")->TabButtons(), QStringLiteral("Fetch"));
    EXPECT_EQ(formComponent<TQRWebTabs>(form, "Tabs")->SelectedColor(), QStringLiteral("#FF0000"));
}
