// Typing on in the main window after the preview or the printing's progress window closed: with
// no window manager to hand the activation back, the window that ran the command takes it.
#include "MainWindowSupport.h"
#include "ModalTestSupport.h"

#include "app/LedgrinPrintForm.h"
#include "report/preview/QRStandardPreview.h"
#include "tests/report/FakePrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace afterprinting {

// The main window on a printer that keeps its jobs in memory.
struct PrintingWindow : apptest::MainWindow {
    const ScopedFakePrinters printers{{OfficePrinter()}};
};

// A command that shows a window of its own over the main window, run as the user runs it.
struct Road {
    const char* name;
    std::function<void(PrintingWindow&)> run;
};

} // namespace afterprinting

using afterprinting::PrintingWindow;

TEST(FocusAfterPrinting, TypingGoesOnInTheMainWindowOnceThePreviewOrTheProgressWindowClosed)
{
    const afterprinting::Road roads[] = {
        {"preview button",
         [](PrintingWindow& w) {
             bool shown = false;
             apptest::whileModal<TQRStandardPreview>([&] { w.click(w.form->PrintBtn); },
                                                       [&](TQRStandardPreview*) { shown = true; });
             EXPECT_TRUE(shown);
         }},
        {"F4", [](PrintingWindow& w) { QTest::keyClick(w.focus(), Qt::Key_F4); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        PrintingWindow w;
        w.commitField("NameEdit", QStringLiteral("株式会社アクメ"));
        road.run(w);
        EXPECT_EQ(LedgrinPrintForm, nullptr);
        // The activation comes as the window system's event, before the user's next key.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.form->Widget(), apptest::Patience));
        // Straight on with the next field, by the input method and by keys, each left with Return.
        w.commitField("ItemEdit", QStringLiteral("部品納入"));
        w.key(Qt::Key_Return);
        w.typeField("NoEdit", QStringLiteral("42"));
        w.key(Qt::Key_Return);
        w.form->StoreScreenToDocument();
        EXPECT_EQ(Document.CurrentData().CustomerName, QStringLiteral("株式会社アクメ"));
        EXPECT_EQ(Document.CurrentData().Subject, QStringLiteral("部品納入"));
        EXPECT_EQ(Document.CurrentData().Number, QStringLiteral("42"));
        EXPECT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').toStdString();
    }
}
