// Program start: the window system, the forms in their fixed order and the message loop.
#include "AboutForm.h"
#include "CalendarForm.h"
#include "CompanyForm.h"
#include "FirstMesForm.h"
#include "MainForm.h"
#include "SettingForm.h"
#include "SubSelectForm.h"

#include "platform/gui/Application.h"
#include "platform/gui/GuiProgram.h"
#include "platform/gui/QtMessageBoxes.h"
#include "report/core/QREngine.h"
#include "report/export/QRExportClasses.h"
#include "report/export/pdf/QRPDFFilter.h"
#include "report/export/xdoc/QRXDocument.h"

#include <cstdio>

int main(int argc, char** argv)
{
    UnicodeString reason;
    if (!TGuiProgram::DisplayAvailable(reason)) {
        std::fprintf(stderr, "ledgrin: %s\n", reason.toLocal8Bit().constData());
        return 1;
    }
    TGuiProgram program(argc, argv);
    InstallQtMessageBoxes();
    QRStartEngine();
    // Stored pages can be exported as PDF through the engine's own writer.
    QRPDFFilterStart();
    StartXMLReportDocuments();
    // Report forms may hold filter components and XML report documents.
    RegisterExportFormClasses();
    {
        TApplication application;
        try {
            application.Initialize();
            application.CreateForm(MainForm);
            // The paper templates the page is built from are read when a page first needs one.
            // The dialogs of the main window, kept until exit.
            application.CreateForm(FirstMesForm);
            application.CreateForm(SettingForm);
            application.CreateForm(SubSelectForm);
            application.CreateForm(CalendarForm);
            application.CreateForm(CompanyInfoForm);
            application.CreateForm(AboutBox);
            application.Run();
        } catch (Exception& e) {
            application.ShowException(e);
        } catch (...) {
            application.ShowException(Exception(UnicodeString()));
        }
    }
    QRStopEngine();
    return 0;
}
