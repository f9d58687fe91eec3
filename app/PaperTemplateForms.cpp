/*
 * Builds the two template forms from their descriptions and hands out the one that fits a paper
 * index. Each form is shared through its global pointer, which the destructor clears, so a form
 * that has been deleted is simply made again when next asked for.
 */
#include "PaperTemplateForms.h"

#include "controls/PageControlClasses.h"
#include "platform/gui/Application.h"

TA4P_Form* A4P_Form = nullptr;
TA4L_Form* A4L_Form = nullptr;

TPaperTemplateForm::TPaperTemplateForm(TComponent* owner, const UnicodeString& description) : TForm(owner)
{
    // The control classes are registered before loading, so that the description can name them.
    RegisterPageControlClasses();
    LoadDescription(description);
}

TA4P_Form::TA4P_Form(TComponent* owner) : TPaperTemplateForm(owner, QStringLiteral("A4P_Form")) {}

TA4P_Form::~TA4P_Form()
{
    // The test keeps a second instance from clearing the pointer to the first.
    if (A4P_Form == this)
        A4P_Form = nullptr;
}

TA4L_Form::TA4L_Form(TComponent* owner) : TPaperTemplateForm(owner, QStringLiteral("A4L_Form")) {}

TA4L_Form::~TA4L_Form()
{
    if (A4L_Form == this)
        A4L_Form = nullptr;
}

void CreatePaperTemplateForms(TComponent* owner)
{
    if (!A4P_Form)
        A4P_Form = new TA4P_Form(owner);
    if (!A4L_Form)
        A4L_Form = new TA4L_Form(owner);
}

void FreePaperTemplateForms()
{
    // The destructors null the globals, so calling this twice does no harm.
    delete A4P_Form;
    delete A4L_Form;
}

int PaperScaleDivisor(int paperIndex)
{
    static const int divisors[12] = {43, 43, 60, 60, 85, 90, 120, 120, 50, 50, 69, 69};
    if (paperIndex < 0 || paperIndex >= 12)
        return 60;
    return divisors[paperIndex];
}

TPaperTemplateForm* PaperTemplateForPaper(int paperIndex, TComponent* fallbackOwner)
{
    TComponent* const owner = Application ? static_cast<TComponent*>(Application) : fallbackOwner;
    const bool landscape = paperIndex >= 0 && paperIndex < 12 && paperIndex % 2 == 1;
    // Only the orientation asked for is read: a user who never turns the paper never waits for
    // the other template.
    if (landscape && !A4L_Form)
        A4L_Form = new TA4L_Form(owner);
    if (!landscape && !A4P_Form)
        A4P_Form = new TA4P_Form(owner);
    TPaperTemplateForm* form = landscape ? static_cast<TPaperTemplateForm*>(A4L_Form) : A4P_Form;
    // Papers share a form, so each call overwrites its Tag: asking for paper 0 and then 2 leaves
    // 60, not 43.
    form->SetTag(PaperScaleDivisor(paperIndex));
    return form;
}
