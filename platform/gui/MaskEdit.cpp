/*
 * Limits an edit field to text that fits a mask of digits, signs and fixed characters.
 * SetEditMask() parses the mask into one entry per character and installs a validator on the line
 * edit, which consults it as the user types; IsMaskComplete() asks the line edit for the verdict.
 * If the control's widget is not a QLineEdit, mask and length are merely stored.
 */
#include "MaskEdit.h"

#include "ClassRegistry.h"
#include "FontDialog.h"

#include <QLineEdit>
#include <QValidator>

namespace {

// One position of a mask.
struct MaskPosition {
    enum Kind { RequiredDigit, OptionalDigit, DigitOrSign, Literal } kind;
    QChar literal;
};

// Reads the part before the first semicolon, one position per character, a backslash making the
// next one literal. The body 00\-99 gives five positions: two required digits, a literal minus and
// two optional digits.
std::vector<MaskPosition> parseMask(const UnicodeString& mask)
{
    std::vector<MaskPosition> positions;
    const UnicodeString body = mask.section(u';', 0, 0);
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        // A backslash at the very end has nothing to escape and stands for itself.
        if (c == u'\\' && i + 1 < body.size())
            positions.push_back({MaskPosition::Literal, body[++i]});
        else if (c == u'0')
            positions.push_back({MaskPosition::RequiredDigit, c});
        else if (c == u'9')
            positions.push_back({MaskPosition::OptionalDigit, c});
        else if (c == u'#')
            positions.push_back({MaskPosition::DigitOrSign, c});
        else
            positions.push_back({MaskPosition::Literal, c});
    }
    return positions;
}

bool fits(const MaskPosition& p, QChar c)
{
    // Digits 0 to 9 only; QChar::isDigit would also accept those of other scripts.
    const bool digit = c >= u'0' && c <= u'9';
    switch (p.kind) {
    case MaskPosition::RequiredDigit:
    // Both digit kinds take the same characters; they differ in validate(), where only a missing
    // required digit makes the text incomplete.
    case MaskPosition::OptionalDigit:
        return digit;
    case MaskPosition::DigitOrSign:
        return digit || c == u'+' || c == u'-';
    default:
        return c == p.literal;
    }
}

// Refuses text that does not fit the mask position by position; a shorter text is still being
// typed and is accepted as intermediate when a required position is missing.
class MaskValidator : public QValidator {
public:
    MaskValidator(std::vector<MaskPosition> positions, QObject* parent) : QValidator(parent), positions_(std::move(positions)) {}

    State validate(QString& input, int&) const override
    {
        // Must come first, as the loop below indexes positions_ by the input's length.
        if (input.size() > qsizetype(positions_.size()))
            return Invalid;
        for (qsizetype i = 0; i < input.size(); ++i) {
            if (!fits(positions_[size_t(i)], input[i]))
                return Invalid;
        }
        // For the mask 00-9, "1" is Intermediate because the second digit is missing, while "12"
        // is Acceptable: the literal and the optional digit may be absent.
        for (size_t i = size_t(input.size()); i < positions_.size(); ++i) {
            if (positions_[i].kind == MaskPosition::RequiredDigit)
                return Intermediate;
        }
        return Acceptable;
    }

private:
    std::vector<MaskPosition> positions_;
};

} // namespace

TMaskEdit::TMaskEdit(TComponent* owner) : TEdit(owner) {}

void TMaskEdit::SetEditMask(const UnicodeString& mask)
{
    editMask_ = mask;
    auto* line = qobject_cast<QLineEdit*>(Widget());
    if (!line)
        return;
    const QValidator* old = line->validator();
    line->setValidator(mask.isEmpty() ? nullptr : new MaskValidator(parseMask(mask), line));
    // QLineEdit does not delete a validator it is given. The old one goes only after its
    // replacement is set, so the field never points to a deleted object.
    delete old;
}

void TMaskEdit::SetMaxLength(int length)
{
    maxLength_ = std::max(0, length);
    // Zero means no limit of its own: the field gets 32767, QLineEdit's default. Negative lengths
    // count as zero.
    if (auto* line = qobject_cast<QLineEdit*>(Widget()))
        line->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

bool TMaskEdit::IsMaskComplete() const
{
    const auto* line = qobject_cast<const QLineEdit*>(Widget());
    // Without a line edit or a mask there is nothing to complete, and the answer is true.
    return !line || line->hasAcceptableInput();
}

void RegisterMaskEditAndFontDialogClasses()
{
    RegisterComponentClass<TMaskEdit>("TMaskEdit", "TEdit")
        .Str("EditMask", [](TMaskEdit* e, const UnicodeString& v) { e->SetEditMask(v); }, [](TMaskEdit* e) { return e->EditMask(); })
        .Int("MaxLength", [](TMaskEdit* e, int v) { e->SetMaxLength(v); }, [](TMaskEdit* e) { return e->MaxLength(); });
    // The empty setters take Left and Top and drop the values.
    RegisterComponentClass<TFontDialog>("TFontDialog", "TComponent")
        .Int("Left", [](TFontDialog*, int) {})
        .Int("Top", [](TFontDialog*, int) {});
}
