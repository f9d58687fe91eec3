// Properties read back by name after a form description set them: the captions an expression
// asks for, and the extended bands' before-print handler beside their expression test.
#include "platform/gui/FormReader.h"
#include "platform/gui/Forms.h"
#include "report/controls/QRPBands.h"
#include "report/core/RororAvu.h"
#include "report/expr/QREvaluator.h"
#include "report/tools/QRReportClasses.h"

#include <gtest/gtest.h>

namespace {

// A form whose description holds one control of each kind that shows a caption.
const char* const captionForm = R"(object CaptionForm: TForm
  Caption = 'Captions'
  object MainMenu1: TMainMenu
    object FileMenu: TMenuItem
      Caption = '&File'
    end
  end
  object Pages: TPageControl
    Width = 300
    Height = 200
    object FirstSheet: TTabSheet
      Caption = '請求'
    end
  end
  object Bar: TToolBar
    object PrintTool: TToolButton
      Caption = '印刷'
    end
  end
  object Zoom: TSpeedButton
    Caption = 'ズーム'
  end
  object Frame: TGroupBox
    Caption = '検索'
    object Paid: TCheckBox
      Caption = '入金済'
    end
    object Cash: TRadioButton
      Caption = '現金'
    end
  end
end
)";

std::string caption(const char* name)
{
    TQREvaluator evaluator;
    const TQREvResult r = evaluator.Calculate(QStringLiteral("GETCAPTION('%1')").arg(QLatin1String(name)));
    return r.Kind == resString ? r.StringVal.toStdString() : "error";
}

} // namespace

TEST(PropertyReads, GetCaptionAnswersWhatTheDescriptionGaveEveryCaptionedControl)
{
    TForm form(nullptr);
    ReadFormText(&form, QString::fromUtf8(captionForm), QStringLiteral("captions.form"));
    const std::pair<const char*, const char*> cases[] = {
        {"FileMenu", "&File"}, {"FirstSheet", "請求"}, {"PrintTool", "印刷"}, {"Zoom", "ズーム"},
        {"Frame", "検索"},     {"Paid", "入金済"},     {"Cash", "現金"}};
    for (const auto& [name, text] : cases)
        EXPECT_EQ(caption(name), text) << name;
}

// A before-print handler named in a description goes to the band's own field: the band's
// expression still decides first, and the handler runs only for a band that prints.
TEST(PropertyReads, ExtendedBandsKeepTheirExpressionTestBesideTheHandlerOfTheirDescription)
{
    class BandForm : public TForm {
    public:
        BandForm() : TForm(nullptr) { RegisterHandler(QStringLiteral("BandBeforePrint"), &BandForm::BandBeforePrint); }
        void BandBeforePrint(TQRCustomBand*, bool&) { ++calls; }
        int calls = 0;
    };
    for (const char* bandClass : {"TQRPBand", "TQRPChildBand"}) {
        BandForm form;
        RegisterReportFormClasses();
        ReadFormText(&form,
                     QStringLiteral("object F: TForm\n"
                                    "  object Report: TRororAvu\n"
                                    "    object Band: %1\n"
                                    "      Expression = '1 = 2'\n"
                                    "      BeforePrint = BandBeforePrint\n"
                                    "    end\n"
                                    "  end\n"
                                    "end\n")
                         .arg(QLatin1String(bandClass)),
                     QStringLiteral("band.form"));
        auto* band = dynamic_cast<TQRCustomBand*>(form.FindComponent(QStringLiteral("Band")));
        ASSERT_TRUE(band && band->BeforePrint) << bandClass;
        bool print = true;
        band->BeforePrint(band, print);
        EXPECT_FALSE(print) << bandClass;
        EXPECT_EQ(form.calls, 0) << bandClass;
        auto* extended = dynamic_cast<TQRPBand*>(band);
        auto* child = dynamic_cast<TQRPChildBand*>(band);
        if (extended)
            extended->SetExpression(QStringLiteral("1 = 1"));
        else
            child->SetExpression(QStringLiteral("1 = 1"));
        print = true;
        band->BeforePrint(band, print);
        EXPECT_TRUE(print) << bandClass;
        EXPECT_EQ(form.calls, 1) << bandClass;
        EXPECT_TRUE((extended ? extended->UserBeforePrint() : child->UserBeforePrint()) != nullptr) << bandClass;
    }
}
