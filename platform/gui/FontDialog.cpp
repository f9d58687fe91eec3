#include "FontDialog.h"

#include "GraphicsObjects.h"

#include <QApplication>
#include <QFontDialog>

namespace {

TFontDialogHandler& fontDialogHandler()
{
    static TFontDialogHandler handler;
    return handler;
}

// The platform's dialog. The face name comes back as the dialog's family, so a face the
// machine lacks is kept as written unless the user picked another.
bool platformFontDialog(TFont& font)
{
    bool ok = false;
    QFont start = font.ToQFont();
    start.setPointSize(font.Size());
    const QFont chosen = QFontDialog::getFont(&ok, start, QApplication::activeWindow());
    if (!ok)
        return false;
    if (chosen.family() != start.family())
        font.SetName(chosen.family());
    if (chosen.pointSize() > 0)
        font.SetSize(chosen.pointSize());
    TFontStyles style;
    if (chosen.bold())
        style << fsBold;
    if (chosen.italic())
        style << fsItalic;
    if (chosen.underline())
        style << fsUnderline;
    if (chosen.strikeOut())
        style << fsStrikeOut;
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
