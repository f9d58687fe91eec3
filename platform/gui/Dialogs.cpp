/*
 * Runs the file, input and message dialogs, passing file and input requests to an installed
 * handler or else to a Qt dialog. Execute works on a copy of the component's request: it settles
 * the start folder, lets the handler or Qt fill in the answer, completes the extension and only
 * then stores the name and filter index. The handlers and the last folder used are statics shared
 * by the dialog objects of the process.
 */
#include "Dialogs.h"

#include "Application.h"

#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QStandardPaths>
#include <utility>

namespace {

TFileDialogHandler& fileHandler()
{
    // Made on first use, so a handler can be installed even while the globals of other files are
    // being constructed.
    static TFileDialogHandler handler;
    return handler;
}

TInputQueryHandler& inputHandler()
{
    static TInputQueryHandler handler;
    return handler;
}

// "*.VOR" as "*.[vV][oO][rR]": letters of any case, everything else as written.
QString caseFreePattern(const QString& pattern)
{
    QString result;
    for (const QChar c : pattern) {
        // A letter from a script without case has equal lower and upper forms and needs no set.
        if (c.isLetter() && c.toLower() != c.toUpper())
            result += QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper());
        else
            result += c;
    }
    return result;
}

// The folder the last file dialog of this run was answered in.
QString& lastFolderUsed()
{
    static QString folder;
    return folder;
}

bool isFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Where a file dialog opens: the folder of the name offered when it has one, the folder asked
// for, the last one used, else the user's documents (or home) folder. Never the working folder,
// which is often the program's own and not the user's to write into.
QString startFolder(const TFileDialogRequest& r)
{
    const QFileInfo offered(r.FileName);
    // A relative name is passed over, since its folder would be worked out from the working
    // folder.
    if (!r.FileName.isEmpty() && offered.isAbsolute() && isFolder(offered.absolutePath()))
        return offered.absolutePath();
    if (isFolder(r.InitialDir))
        return QFileInfo(r.InitialDir).absoluteFilePath();
    if (isFolder(lastFolderUsed()))
        return lastFolderUsed();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return isFolder(documents) ? documents : QDir::homePath();
}

bool runPlatformFileDialog(TFileDialogRequest& r)
{
    QFileDialog dialog(QApplication::activeWindow(), r.Title, r.InitialDir);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Keeps the expanded patterns, such as "*.[bB][mM][pP]", out of the filter list.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(r.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(!r.Save && r.Options.Contains(ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!r.Options.Contains(ofOverwritePrompt))
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    QStringList filters;
    for (const TFileFilterEntry& e : ParseFileFilter(r.Filter))
        filters << QStringLiteral("%1 (%2)").arg(e.Description, PlatformFilePatterns(e.Patterns).join(u' '));
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // The index is 1-based and the list 0-based: with three filters, 0 selects the first and 9
        // the third. The check for an empty list keeps clamp's upper bound from falling below its
        // lower one.
        dialog.selectNameFilter(filters.value(std::clamp(r.FilterIndex, 1, int(filters.size())) - 1));
    }
    if (!r.FileName.isEmpty())
        dialog.selectFile(r.FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    r.FileName = dialog.selectedFiles().constFirst();
    // Without a match the index is -1, and FilterIndex keeps its value.
    const int chosen = int(filters.indexOf(dialog.selectedNameFilter()));
    if (chosen >= 0)
        r.FilterIndex = chosen + 1;
    return true;
}

bool runPlatformInputQuery(const UnicodeString& caption, const UnicodeString& prompt, UnicodeString& value)
{
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = text;
    return ok;
}

} // namespace

std::vector<TFileFilterEntry> ParseFileFilter(const UnicodeString& filter)
{
    std::vector<TFileFilterEntry> entries;
    const QStringList parts = filter.split(u'|');
    // A last text without patterns still makes an entry, but the empty part after a closing bar
    // does not: "A|*.a|B" gives two entries, "A|*.a|" one, and an empty filter none.
    for (int i = 0; i + 1 < parts.size() || (i < parts.size() && !parts[i].isEmpty()); i += 2) {
        TFileFilterEntry e;
        e.Description = parts[i];
        // Past the end, value() gives an empty string, so a last text without patterns ends up
        // with "*" below.
        for (const QString& p : parts.value(i + 1).split(u';', Qt::SkipEmptyParts))
            e.Patterns << p.trimmed();
        if (e.Patterns.isEmpty())
            e.Patterns << QStringLiteral("*");
        entries.push_back(e);
    }
    return entries;
}

QStringList PlatformFilePatterns(const QStringList& patterns)
{
    QStringList result;
    for (const QString& p : patterns)
        result << (p == u"*.*" ? QStringLiteral("*") : caseFreePattern(p));
    return result;
}

TFileDialogHandler SetFileDialogHandler(TFileDialogHandler handler)
{
    // Handing back the old handler lets scoped handlers nest, each restoring the one it found.
    return std::exchange(fileHandler(), std::move(handler));
}

TInputQueryHandler SetInputQueryHandler(TInputQueryHandler handler)
{
    return std::exchange(inputHandler(), std::move(handler));
}

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {}

TOpenPictureDialog::TOpenPictureDialog(TComponent* owner) : TOpenDialog(owner)
{
    request_.Filter = QStringLiteral(
        "All (*.bmp;*.jpg;*.jpeg;*.emf)|*.bmp;*.jpg;*.jpeg;*.emf|Bitmaps (*.bmp)|*.bmp|"
        "JPEG Image File (*.jpg;*.jpeg)|*.jpg;*.jpeg|Enhanced Metafiles (*.emf)|*.emf");
}

bool TOpenDialog::Execute()
{
    // The copy keeps request_ unchanged on cancel, even if a handler has already altered its
    // request.
    TFileDialogRequest r = request_;
    // The folder found here is not stored back, so the next Execute looks for one afresh.
    r.InitialDir = startFolder(r);
    const bool chosen = fileHandler() ? fileHandler()(r) : runPlatformFileDialog(r);
    if (!chosen || r.FileName.isEmpty())
        return false;
    const QFileInfo info(r.FileName);
    // With the default "txt" or ".txt", "report" becomes "report.txt", while "report.doc" stays.
    // "report." has an empty suffix too, so the test for a closing dot is what leaves it alone.
    if (!r.DefaultExt.isEmpty() && info.suffix().isEmpty() && !info.fileName().endsWith(u'.')) {
        const QString ext = r.DefaultExt.startsWith(u'.') ? r.DefaultExt.mid(1) : r.DefaultExt;
        r.FileName += u'.' + ext;
    }
    request_.FileName = r.FileName;
    request_.FilterIndex = r.FilterIndex;
    lastFolderUsed() = info.absolutePath();
    return true;
}

TSaveDialog::TSaveDialog(TComponent* owner) : TOpenDialog(owner)
{
    // Execute is shared with the open dialog; this flag puts the Qt dialog in save mode and makes
    // it ignore ofFileMustExist.
    request_.Save = true;
}

bool InputQuery(const UnicodeString& caption, const UnicodeString& prompt, UnicodeString& value)
{
    return inputHandler() ? inputHandler()(caption, prompt, value) : runPlatformInputQuery(caption, prompt, value);
}

UnicodeString InputBox(const UnicodeString& caption, const UnicodeString& prompt, const UnicodeString& defaultValue)
{
    UnicodeString value = defaultValue;
    // Returning defaultValue on cancel ignores anything a handler wrote to `value` before it
    // answered false.
    return InputQuery(caption, prompt, value) ? value : defaultValue;
}

void ShowMessage(const UnicodeString& text)
{
    ShowMessageBox(QApplication::activeWindow(), text, MessageTitle(), MB_OK);
}
