// The preview window's Save with names ending in ".XML" and ".HTML": the filters registered for
// "QRX" and "HTM" write them (xmllint and Chromium read the files back), and with no filter
// registered the window says that nothing was saved.
#include "HtmlBrowser.h"
#include "XDocumentSupport.h"

#include "tests/report/PreviewWindowSupport.h"

#include "report/export/html/QRHTMLFilter.h"
#include "report/export/xdoc/QRXMLSFilter.h"

#include "report/controls/QRLabel.h"

#include "platform/gui/Buttons.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ToolBar.h"
#include "platform/win/MessageBoxScript.h"

#include <QFile>
#include <QTemporaryDir>

using namespace xdoctest;

namespace {

// The body text of each page, as the browser lays it out.
const char* kBodyText = R"JS(
function summary(doc){ return {text: doc.body ? doc.body.textContent : ''}; }
window.onload=function(){
  var f=document.querySelectorAll('iframe'),out=[];
  for(var i=0;i<f.length;i++){ try{out.push(summary(f[i].contentDocument));}catch(e){out.push({error:String(e)});} }
  document.getElementById('out').textContent=JSON.stringify(out);
};
)JS";

// Clicks the window's Save and answers its dialog with the name.
void saveAs(TQRStandardPreview* window, const QString& name)
{
    TScopedFileDialogHandler answer([&](TFileDialogRequest& r) { return r.FileName = name, true; });
    window->SaveReport->Click();
}

} // namespace

TEST(PreviewSaveByExtension, XmlAndHtmlNamesReachTheirFiltersAndWithoutThemNothingIsSaved)
{
    SKIP_WITHOUT_XMLLINT();
    QTemporaryDir dir;
    PreviewWindowFixture f(1);
    f.report->SetUnits(TQRUnit::MM);
    TQRBand* title = f.report->CreateBand(rbTitle);
    title->Size()->SetValue(TQRBandValue::Length, 20);
    auto* label = new TQRLabel(&f.form);
    label->SetParent(title);
    label->SetCaption(QString::fromUtf16(u"御請求書"));
    TQRStandardPreview* w = f.Open();
    TMessageBoxScript boxes;

    const QString unsaved = dir.filePath(QStringLiteral("none.xml"));
    saveAs(w, unsaved);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].Text.toStdString(),
              QStringLiteral("ファイル[%1]は、拡張子「.XML」で書き出す機能がないため、保存しませんでした。").arg(unsaved).toStdString());
    EXPECT_FALSE(QFile::exists(unsaved));

    const QString xml = dir.filePath(QStringLiteral("book.xml"));
    const QString html = dir.filePath(QStringLiteral("book.html"));
    {
        TQRXMLSFilter xmlFilter(nullptr);
        TQRHTMLFilter htmlFilter(nullptr);
        saveAs(w, xml);
        saveAs(w, html);
    }
    EXPECT_EQ(boxes.Boxes().size(), 1u) << "both names were saved without a message";

    QByteArray out;
    ASSERT_EQ(Xmllint({QStringLiteral("--valid"), QStringLiteral("--noout"), xml}, &out), 0) << out.toStdString();
    EXPECT_EQ(XPath(xml, QStringLiteral("//Item[@Type='Text']")), QString::fromUtf16(u"御請求書"));

    ASSERT_TRUE(QFile::exists(html));
    const htmltest::BrowserRun run = htmltest::LoadPages({html}, dir.path(), kBodyText);
    if (!run.ran)
        GTEST_SKIP() << "chromium-headless-shell is not installed (package chromium-headless-shell)";
    ASSERT_EQ(run.pages.size(), 1);
    EXPECT_TRUE(run.pages[0].toObject()[QStringLiteral("text")].toString().contains(QString::fromUtf16(u"御請求書")));
}
