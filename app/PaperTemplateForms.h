// The hidden forms that hold the default page of a document drawn for A4 paper.
#pragma once

#include "platform/gui/Forms.h"

// A template form: never shown; its controls give default boxes and font sizes by name.
class TPaperTemplateForm : public TForm {
public:
    // Builds the form from the named description.
    TPaperTemplateForm(TComponent* owner, const UnicodeString& description);
};

// The template of every portrait paper.
class TA4P_Form : public TPaperTemplateForm {
public:
    // Builds the form from its description.
    explicit TA4P_Form(TComponent* owner);
    // Clears the global when it names this form.
    ~TA4P_Form() override;
};

// The template of every landscape paper.
class TA4L_Form : public TPaperTemplateForm {
public:
    // Builds the form from its description.
    explicit TA4L_Form(TComponent* owner);
    // Clears the global when it names this form.
    ~TA4L_Form() override;
};

// The program's template instances (each made when a page first needs it, owned by the
// application).
extern TA4P_Form* A4P_Form;
extern TA4L_Form* A4L_Form;

// Makes both template forms when they do not exist yet, owned by `owner`.
void CreatePaperTemplateForms(TComponent* owner);

// Frees both template forms (for a run without an application object to own them).
void FreePaperTemplateForms();

// The scale divisor of a paper index: how many template pixels stand for `zoom` screen pixels.
int PaperScaleDivisor(int paperIndex);

// The template form of a paper index with its divisor written into the form's Tag; the form is
// made when missing, owned by the application or, without one, by `fallbackOwner`. Odd indexes
// are landscape; out-of-range ones A4 portrait.
TPaperTemplateForm* PaperTemplateForPaper(int paperIndex, TComponent* fallbackOwner = nullptr);
