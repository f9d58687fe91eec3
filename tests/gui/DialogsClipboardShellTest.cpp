// File dialogs, input queries and messages answered through their handlers, pictures on the
// clipboard, and the shell's "open".
#include "GuiTestSupport.h"

#include "platform/gui/Clipboard.h"
#include "platform/gui/Dialogs.h"
#include "platform/win/MessageBoxScript.h"
#include "platform/win/ShellOpen.h"

#include "platform/graphics/Metafile.h"
#include "platform/graphics/MetafileCanvas.h"
#include "platform/graphics/Picture.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FileDialog, OffersItsSettingsAndReadsBackTheChoice)
{
    TForm form(nullptr);
    TSaveDialog save(&form);
    save.SetTitle(u"レポートの保存"_qs);
    save.SetFilter(u"Sheetloom file (*.VOR)|*.VOR|Text|*.txt;*.csv"_qs);
    save.SetFileName(u"*.PDF"_qs);
    save.SetInitialDir(u"/tmp"_qs);
    // Keeps a copy of the latest request, so each Execute() can be checked after the handler has
    // returned.
    TFileDialogRequest offered;
    QString answer;
    // Differs from the index of 1 that the cancelled run leaves, so reading the answer back shows
    // up as a change.
    int answerIndex = 2;
    TScopedFileDialogHandler hook([&](TFileDialogRequest& r) {
        offered = r;
        // An empty answer plays the cancelled dialog. Setting answer later turns the same handler
        // into one that accepts.
        if (answer.isEmpty())
            return false;
        r.FileName = answer;
        r.FilterIndex = answerIndex;
        return true;
    });
    EXPECT_FALSE(save.Execute());
    EXPECT_EQ(save.FileName(), u"*.PDF"_qs) << "a cancelled dialog changes nothing";
    EXPECT_EQ(save.FilterIndex(), 1);
    EXPECT_TRUE(offered.Save);
    EXPECT_EQ(offered.Title, u"レポートの保存"_qs);
    EXPECT_EQ(offered.InitialDir, u"/tmp"_qs);

    answer = u"/tmp/report"_qs;
    // "/tmp/report" has no extension and gains ".VOR", while "book.xlsx" below keeps its own
    // although the default is still set.
    save.SetDefaultExt(u"VOR"_qs);
    EXPECT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName(), u"/tmp/report.VOR"_qs);
    EXPECT_EQ(save.FilterIndex(), 2);
    answer = u"/tmp/book.xlsx"_qs;
    EXPECT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName(), u"/tmp/book.xlsx"_qs);

    TOpenDialog open(&form);
    // The same handler serves the open dialog, and answer still holds the last path, so this run
    // is accepted as well.
    EXPECT_TRUE(open.Execute());
    EXPECT_FALSE(offered.Save);
}

TEST(FileDialog, FiltersSplitIntoEntriesAndMatchLikeTheSystemDoes)
{
    // Descriptions and patterns alternate between the bars, and semicolons part the patterns of
    // one entry. The seven pieces make four entries: "Bare" has no pattern of its own and gets
    // "*".
    const auto entries = ParseFileFilter(u"Sheetloom file (*.VOR)|*.VOR|All|*.*|Two|*.a;*.B|Bare"_qs);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].Description, u"Sheetloom file (*.VOR)"_qs);
    EXPECT_EQ(entries[2].Patterns, (QStringList{u"*.a"_qs, u"*.B"_qs}));
    EXPECT_EQ(entries[3].Patterns, QStringList{u"*"_qs});
    EXPECT_TRUE(ParseFileFilter(u""_qs).empty());

    // The platform's own file lists match with the patterns handed to the dialog.
    QTemporaryDir dir;
    for (const char* name : {"a.VOR", "b.vor", "c.Vor", "d.vorx", "README", "e.txt"})
        QFile(dir.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly);
    QDir folder(dir.path());
    folder.setSorting(QDir::Name);
    // "*.VOR" has to match in any case even where file names are case-sensitive, yet must not take
    // "d.vorx", whose extension is longer.
    EXPECT_EQ(folder.entryList(PlatformFilePatterns(entries[0].Patterns), QDir::Files), (QStringList{u"a.VOR"_qs, u"b.vor"_qs, u"c.Vor"_qs}));
    EXPECT_EQ(folder.entryList(PlatformFilePatterns(entries[1].Patterns), QDir::Files).size(), 6) << "*.* takes files without a dot too";
}

TEST(InputQuery, AnswersThroughTheHandlerAndKeepsTheValueWhenCancelled)
{
    QString seenCaption, seenPrompt;
    bool ok = true;
    TScopedInputQueryHandler hook([&](const UnicodeString& caption, const UnicodeString& prompt, UnicodeString& value) {
        seenCaption = caption;
        seenPrompt = prompt;
        // The value is written only on acceptance, so the refused call below has to leave the "4"
        // from the first call in place.
        if (ok)
            value = u"4"_qs;
        return ok;
    });
    UnicodeString value = u"2"_qs;
    EXPECT_TRUE(InputQuery(u"Select a page from 1 to 5"_qs, u"Enter page number"_qs, value));
    EXPECT_EQ(value, u"4"_qs);
    EXPECT_EQ(seenCaption, u"Select a page from 1 to 5"_qs);
    EXPECT_EQ(seenPrompt, u"Enter page number"_qs);
    ok = false;
    EXPECT_FALSE(InputQuery(u"c"_qs, u"p"_qs, value));
    EXPECT_EQ(value, u"4"_qs);
    // The handler is still refusing here, so InputBox returns the default it was given.
    EXPECT_EQ(InputBox(u"c"_qs, u"p"_qs, u"7"_qs), u"7"_qs);
}

TEST(ShowMessage, GoesThroughTheMessageBoxHandler)
{
    // The script must exist before the message is shown, since it records the boxes that come up
    // during its life.
    TMessageBoxScript script;
    ShowMessage(u"File does not exist"_qs);
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].Text, u"File does not exist"_qs);
    // Type can also carry icon and other flags; the mask leaves only the kind of buttons.
    EXPECT_EQ(script.Boxes()[0].Type & MB_TYPEMASK, MB_OK);
}

TEST(Clipboard, HoldsABitmapOrAMetafilePageAsAnImage)
{
    TBitmap bitmap;
    bitmap.SetSize(4, 3);
    bitmap.MutableImage().fill(QColor(0, 128, 255));
    Clipboard()->Assign(&bitmap);
    ASSERT_TRUE(Clipboard()->HasPicture());
    // Reading through Qt's clipboard instead of the wrapper checks what was really put there.
    QImage image = QGuiApplication::clipboard()->image();
    EXPECT_EQ(image.size(), QSize(4, 3));
    EXPECT_EQ(image.pixelColor(2, 1), QColor(0, 128, 255));

    TPicture picture;
    {
        TMetafile page;
        page.SetWidth(40);
        page.SetHeight(30);
        {
            // The canvas has its own block because a metafile canvas hands its recording to the
            // metafile when it is destroyed. Assigning the page earlier would copy it without the
            // rectangle.
            TMetafileCanvas canvas(&page);
            canvas.Brush()->SetColor(clRed);
            canvas.FillRect(Rect(10, 10, 20, 20));
        }
        picture.Assign(&page);
    }
    // The page itself is gone by now, so the picture has to hold the drawing on its own.
    Clipboard()->Assign(&picture);
    image = QGuiApplication::clipboard()->image();
    ASSERT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(image.pixelColor(15, 15), QColor(255, 0, 0));
    // (15,15) lies in the rectangle from 10 to 20, while (5,5) was never painted and comes out
    // white.
    EXPECT_EQ(image.pixelColor(5, 5), QColor(255, 255, 255));
    // The metafile's records travel beside the image and must equal the picture's bytes exactly.
    const QByteArray records = QGuiApplication::clipboard()->mimeData()->data(u"image/x-emf"_qs);
    EXPECT_EQ(records, static_cast<const TMetafile*>(picture.Graphic())->Bytes());

    // The cast gives the null pointer a type, which picks the TGraphic form of Assign. A null
    // graphic leaves no picture on the clipboard.
    Clipboard()->Assign(static_cast<const TGraphic*>(nullptr));
    EXPECT_FALSE(Clipboard()->HasPicture());
}

TEST(ShellOpen, HandsTheAddressToTheHandler)
{
    std::vector<QString> opened;
    TScopedShellOpenHandler hook([&](const UnicodeString& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(ShellOpen(u"https://example.jp/請求?a=1"_qs));
    EXPECT_TRUE(ShellOpen(u"www.example.jp"_qs));
    EXPECT_TRUE(ShellOpen(u"mailto:office@example.jp"_qs));
    EXPECT_TRUE(ShellOpen(u"/tmp/見積 書.pdf"_qs));
    // A blank address is refused before the handler sees it: five calls leave four entries in
    // opened.
    EXPECT_FALSE(ShellOpen(u"  "_qs));
    EXPECT_EQ(opened, (std::vector<QString>{u"https://example.jp/%E8%AB%8B%E6%B1%82?a=1"_qs, u"https://www.example.jp"_qs,
                                            u"mailto:office@example.jp"_qs, u"file:///tmp/%E8%A6%8B%E7%A9%8D%20%E6%9B%B8.pdf"_qs}));
}
