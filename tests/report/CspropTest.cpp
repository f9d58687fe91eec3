// Published properties read and written by name on the report's and the platform's classes.
#include "report/controls/QRLabel.h"
#include "report/expr/Csprop.h"
#include "report/expr/QRDataSet.h"

#include "platform/graphics/GraphicsObjects.h"
#include "platform/gui/Forms.h"

#include <gtest/gtest.h>

namespace {

// A class no table describes: it reads with its nearest described ancestor's properties.
class TPlainLabel : public TQRLabel {
public:
    using TQRLabel::TQRLabel;
};

} // namespace

TEST(Csprop, ReadsAndWritesEachKindByNameInAnyCase)
{
    TForm form(nullptr);
    auto* label = new TPlainLabel(&form);
    SetStringProperty(label, QStringLiteral("CAPTION"), QStringLiteral("請求書"));
    EXPECT_EQ(label->GetCaption(), QStringLiteral("請求書"));
    EXPECT_EQ(GetStringProperty(label, QStringLiteral("caption")), QStringLiteral("請求書"));

    // Booleans and whole numbers are ordinal, found on the class and its ancestors.
    SetBooleanProperty(label, QStringLiteral("autosize"), true);
    SetBooleanProperty(label, QStringLiteral("Transparent"), true);
    EXPECT_TRUE(label->AutoSize());
    EXPECT_TRUE(GetBooleanProperty(label, QStringLiteral("AutoSize")));
    EXPECT_EQ(GetIntegerProperty(label, QStringLiteral("Transparent")), 1);
    SetIntegerProperty(label, QStringLiteral("Tag"), 2);
    EXPECT_EQ(label->Tag(), 2);
    EXPECT_FALSE(GetBooleanProperty(label, QStringLiteral("Tag")));  // only exactly 1 is true
    SetIntegerProperty(label, QStringLiteral("Tag"), 1);
    EXPECT_TRUE(GetBooleanProperty(label, QStringLiteral("Tag")));
    SetIntegerProperty(label, QStringLiteral("Alignment"), taCenter);
    EXPECT_EQ(label->Alignment(), taCenter);
    SetIntegerProperty(label, QStringLiteral("Alignment"), 7);  // no such value: not taken
    EXPECT_EQ(GetIntegerProperty(label, QStringLiteral("Alignment")), int(taCenter));

    // Floating point on a size holder.
    SetFloatProperty(label->Size(), QStringLiteral("Width"), 25.4L);
    EXPECT_DOUBLE_EQ(double(label->Size()->Width()), 25.4);
    EXPECT_DOUBLE_EQ(double(GetFloatProperty(label->Size(), QStringLiteral("width"))), 25.4);

    // Objects: the font is read as the control's own and written as a copy.
    EXPECT_EQ(GetFontProperty(label), label->Font());
    TFont bold;
    bold.SetName(QStringLiteral("ＭＳ 明朝"));
    bold.SetStyle(TFontStyles() << fsBold);
    SetPointerProperty(label, QStringLiteral("font"), &bold);
    EXPECT_EQ(label->Font()->Name(), QStringLiteral("ＭＳ 明朝"));
    EXPECT_NE(GetPointerProperty(label, QStringLiteral("Font")), &bold);

    // Events take a handler of their own type only.
    int clicks = 0;
    SetMethodProperty(label, QStringLiteral("OnClick"), TNotifyEvent([&clicks](TObject*) { ++clicks; }));
    ASSERT_TRUE(label->OnClick);
    label->OnClick(label);
    EXPECT_EQ(clicks, 1);
    const std::any read = GetMethodProperty(label, QStringLiteral("onclick"));
    ASSERT_NE(std::any_cast<TNotifyEvent>(&read), nullptr);
    SetMethodProperty(label, QStringLiteral("OnClick"), std::any(42));
    label->OnClick(label);
    EXPECT_EQ(clicks, 2);
}

// Missing properties and properties of another kind read as empty and ignore writes.
TEST(Csprop, MissingOrOtherKindIsNeverAnError)
{
    TForm form(nullptr);
    auto* label = new TQRLabel(&form);
    label->SetCaption(QStringLiteral("A"));
    label->SetTag(3);
    auto* data = new TQRMemDataSet(QStringLiteral("Customers"), &form);

    EXPECT_TRUE(PropertyExists(label, QStringLiteral("wordwrap")));
    EXPECT_FALSE(PropertyExists(label, QStringLiteral("Degree")));
    EXPECT_FALSE(PropertyExists(nullptr, QStringLiteral("Caption")));
    EXPECT_FALSE(GetBooleanProperty(label, QStringLiteral("Degree")));
    EXPECT_EQ(GetIntegerProperty(label, QStringLiteral("Degree")), 0);
    EXPECT_EQ(GetFontProperty(data), nullptr);  // a data set publishes no font
    EXPECT_EQ(GetStringProperty(data, QStringLiteral("Caption")), QString());

    EXPECT_EQ(GetStringProperty(label, QStringLiteral("Tag")), QString());
    EXPECT_EQ(GetIntegerProperty(label, QStringLiteral("Caption")), 0);
    EXPECT_EQ(GetFloatProperty(label, QStringLiteral("Tag")), 0);
    EXPECT_EQ(GetPointerProperty(label, QStringLiteral("Caption")), nullptr);
    SetStringProperty(label, QStringLiteral("Tag"), QStringLiteral("5"));
    SetIntegerProperty(label, QStringLiteral("Caption"), 5);
    SetBooleanProperty(label, QStringLiteral("Font"), true);
    SetPointerProperty(label, QStringLiteral("Caption"), label->Font());
    SetMethodProperty(label, QStringLiteral("Caption"), TNotifyEvent());
    EXPECT_EQ(label->Tag(), 3);
    EXPECT_EQ(label->GetCaption(), QStringLiteral("A"));
}
