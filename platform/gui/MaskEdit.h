// An edit that takes only what its mask allows, and at most MaxLength characters.
#pragma once

#include "StdCtrls.h"

// The mask, as the class library writes it, one character per position: "0" a digit that must
// be there, "9" a digit that may be left out, "#" a digit or a sign, and any other character
// (or one after "\") literal. Sections after ";" (save-literals and blank flags) are read and
// ignored. An empty mask takes any text.
class TMaskEdit : public TEdit {
public:
    explicit TMaskEdit(TComponent* owner);

    UnicodeString EditMask() const { return editMask_; }
    // Sets the mask; text already there stays until it is edited.
    void SetEditMask(const UnicodeString& mask);
    // The most characters the edit takes (0: no limit).
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int length);
    // True when the text fills every position the mask requires.
    bool IsMaskComplete() const;

private:
    UnicodeString editMask_;
    int maxLength_ = 0;
};

// Registers the masked edit and the font dialog for form descriptions (part of
// RegisterStandardClasses).
void RegisterMaskEditAndFontDialogClasses();
