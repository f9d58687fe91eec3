#include "ProgramStart.h"

#include "MainForm.h"

#include "platform/gui/Application.h"
#include "platform/gui/ClassRegistry.h"
#include "report/core/QREngine.h"
#include "report/export/register/QRExportClasses.h"
#include "report/export/pdf/QRPDFFilter.h"
#include "report/export/xdoc/QRXDocument.h"

void StartProgramServices()
{
    QRStartEngine();
    // Stored pages can be exported as PDF through the engine's own writer.
    QRPDFFilterStart();
    StartXMLReportDocuments();
    // Report forms may hold filter components and XML report documents.
    ClassRegistry::RegisterOnDemand(RegisterExportFormClasses);
}

void CreateStartForms(TApplication& application)
{
    application.CreateForm(MainForm);
    // Every dialog is read from its description when first shown, off the road to the first
    // window; the paper templates when a page first needs one.
    MainForm->WelcomeAtStart = true;
}

void StopProgramServices()
{
    QRStopEngine();
}
