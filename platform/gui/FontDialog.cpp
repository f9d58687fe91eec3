#include "FontDialog.h"

#include "FocusFramedButton.h"

#include "platform/graphics/Colors.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/InstalledFonts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIcon>
#include <QPixmap>
#include <QSpinBox>

#include <algorithm>
#include <utility>

namespace {

TFontDialogHandler& fontDialogHandler()
{
    static TFontDialogHandler handler;
    return handler;
}

// The faces documents use, offered first so that a chosen face keeps the name the Windows
// edition knows (the shipped font set-up serves them).
const char16_t* const DocumentFaces[] = {u"ＭＳ Ｐゴシック", u"ＭＳ ゴシック", u"ＭＳ Ｐ明朝", u"ＭＳ 明朝"};

// The sixteen standard colours the colour drop-down offers, with their names.
const std::pair<TColor, const char16_t*> StandardColors[] = {
    {clBlack, u"黒"},   {clMaroon, u"栗色"}, {clGreen, u"緑"},     {clOlive, u"オリーブ"}, {clNavy, u"濃紺"},  {clPurple, u"紫"},
    {clTeal, u"青緑"},  {clGray, u"灰色"},   {clSilver, u"銀色"},  {clRed, u"赤"},         {clLime, u"黄緑"},  {clYellow, u"黄"},
    {clBlue, u"青"},    {clFuchsia, u"赤紫"}, {clAqua, u"水色"},    {clWhite, u"白"},
};

// The platform's dialog: face, size, colour, bold, italic and underline. A face the machine
// lacks is kept as written and offered at the top.
bool platformFontDialog(TFont& font)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("フォント"));
    auto* faces = new QComboBox(&dialog);
    faces->setEditable(true);
    QStringList names;
    for (const char16_t* face : DocumentFaces)
        names << QString::fromUtf16(face);
    if (!font.Name().isEmpty() && !names.contains(font.Name()))
        names.prepend(font.Name());
    for (const QString& family : FontFamilyNames())
        if (!names.contains(family))
            names << family;
    faces->addItems(names);
    faces->setCurrentText(font.Name());
    auto* size = new QSpinBox(&dialog);
    size->setRange(1, 1638);
    size->setValue(std::max(font.Size(), 1));
    auto* color = new QComboBox(&dialog);
    int colorIndex = -1;
    for (const auto& [value, name] : StandardColors) {
        QPixmap swatch(16, 12);
        swatch.fill(ToQColor(value));
        color->addItem(QIcon(swatch), QString::fromUtf16(name), QVariant(qint64(value)));
        if (value == font.Color())
            colorIndex = color->count() - 1;
    }
    if (colorIndex < 0) {
        QPixmap swatch(16, 12);
        swatch.fill(ToQColor(font.Color()));
        color->addItem(QIcon(swatch), QStringLiteral("カスタム"), QVariant(qint64(font.Color())));
        colorIndex = color->count() - 1;
    }
    color->setCurrentIndex(colorIndex);
    auto* bold = new QCheckBox(QStringLiteral("太字"), &dialog);
    auto* italic = new QCheckBox(QStringLiteral("斜体"), &dialog);
    auto* underline = new QCheckBox(QStringLiteral("下線"), &dialog);
    bold->setChecked(font.Style().Contains(fsBold));
    italic->setChecked(font.Style().Contains(fsItalic));
    underline->setChecked(font.Style().Contains(fsUnderline));
    // Buttons that show which of them has the keys, the default one too, in the dialog's words.
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(new FocusFramed<QPushButton>(QStringLiteral("OK")), QDialogButtonBox::AcceptRole);
    buttons->addButton(new FocusFramed<QPushButton>(QStringLiteral("キャンセル")), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("フォント名"), faces);
    form->addRow(QStringLiteral("サイズ"), size);
    form->addRow(QStringLiteral("色"), color);
    form->addRow(bold);
    form->addRow(italic);
    form->addRow(underline);
    form->addRow(buttons);
    // The control with the keys is marked from the start, as after a Tab.
    dialog.setAttribute(Qt::WA_KeyboardFocusChange);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (!faces->currentText().trimmed().isEmpty())
        font.SetName(faces->currentText().trimmed());
    font.SetSize(size->value());
    font.SetColor(TColor(color->currentData().toLongLong()));
    TFontStyles style = font.Style();
    for (auto [box, flag] : {std::pair{bold, fsBold}, std::pair{italic, fsItalic}, std::pair{underline, fsUnderline}}) {
        if (box->isChecked())
            style << flag;
        else
            style >> flag;
    }
    font.SetStyle(style);
    return true;
}

} // namespace

TFontDialogHandler SetFontDialogHandler(TFontDialogHandler handler)
{
    return std::exchange(fontDialogHandler(), std::move(handler));
}

TFontDialog::TFontDialog(TComponent* owner) : TComponent(owner), font_(new TFont) {}

TFontDialog::~TFontDialog()
{
    delete font_;
}

bool TFontDialog::Execute()
{
    TFont font;
    font.Assign(font_);
    const bool ok = fontDialogHandler() ? fontDialogHandler()(font) : platformFontDialog(font);
    if (ok)
        font_->Assign(&font);
    return ok;
}
