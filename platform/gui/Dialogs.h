// The common dialogs: choosing a file to open or save, asking for one line of text, and a
// plain message. Each is shown by a replaceable handler, so tests answer without a window.
#pragma once

#include "Component.h"

#include "platform/rtl/Types.h"

#include <QStringList>
#include <functional>
#include <vector>

enum TOpenOption {
    ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate, ofAllowMultiSelect,
    ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn,
    ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify,
    ofEnableSizing, ofDontAddToRecent, ofForceShowHidden
};
using TOpenOptions = SmallSet<TOpenOption>;

// What a file dialog offers, and what the user chose: the handler sets FileName and
// FilterIndex and answers true for OK.
struct TFileDialogRequest {
    bool Save = false;
    UnicodeString Title;
    UnicodeString Filter;       // "text|*.ext;*.e2|text2|*.x2"
    int FilterIndex = 1;        // 1-based
    UnicodeString FileName;
    UnicodeString InitialDir;
    UnicodeString DefaultExt;
    TOpenOptions Options;
};

// One entry of a dialog filter: its text and its patterns.
struct TFileFilterEntry {
    UnicodeString Description;
    QStringList Patterns;
};
// Splits "text|*.ext;*.e2|text2|*.x2" into its entries (a text without patterns matches all).
std::vector<TFileFilterEntry> ParseFileFilter(const UnicodeString& filter);
// The patterns as the platform's file lists match them: "*.VOR" matches any case of the
// extension, and "*.*" every file, with or without a dot.
QStringList PlatformFilePatterns(const QStringList& patterns);

// Shows a file dialog; answers true when the user chose a file.
using TFileDialogHandler = std::function<bool(TFileDialogRequest& request)>;
// Asks for one line of text: true with `value` changed for OK, false (value kept) for Cancel.
using TInputQueryHandler = std::function<bool(const UnicodeString& caption, const UnicodeString& prompt, UnicodeString& value)>;

// Replace the handlers (an empty one restores the platform's dialog) and return the previous.
TFileDialogHandler SetFileDialogHandler(TFileDialogHandler handler);
TInputQueryHandler SetInputQueryHandler(TInputQueryHandler handler);

// Answers file dialogs through `handler` for its lifetime.
class TScopedFileDialogHandler {
public:
    explicit TScopedFileDialogHandler(TFileDialogHandler handler) : previous_(SetFileDialogHandler(std::move(handler))) {}
    ~TScopedFileDialogHandler() { SetFileDialogHandler(std::move(previous_)); }
    TScopedFileDialogHandler(const TScopedFileDialogHandler&) = delete;
    TScopedFileDialogHandler& operator=(const TScopedFileDialogHandler&) = delete;

private:
    TFileDialogHandler previous_;
};

// Answers input queries through `handler` for its lifetime.
class TScopedInputQueryHandler {
public:
    explicit TScopedInputQueryHandler(TInputQueryHandler handler) : previous_(SetInputQueryHandler(std::move(handler))) {}
    ~TScopedInputQueryHandler() { SetInputQueryHandler(std::move(previous_)); }
    TScopedInputQueryHandler(const TScopedInputQueryHandler&) = delete;
    TScopedInputQueryHandler& operator=(const TScopedInputQueryHandler&) = delete;

private:
    TInputQueryHandler previous_;
};

// The dialog for choosing a file to open.
class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* owner);

    UnicodeString Title() const { return request_.Title; }
    void SetTitle(const UnicodeString& title) { request_.Title = title; }
    UnicodeString Filter() const { return request_.Filter; }
    void SetFilter(const UnicodeString& filter) { request_.Filter = filter; }
    // The filter entry offered first, and after Execute the one the user chose (1-based).
    int FilterIndex() const { return request_.FilterIndex; }
    void SetFilterIndex(int index) { request_.FilterIndex = index; }
    // The name offered, and after Execute the full path chosen.
    UnicodeString FileName() const { return request_.FileName; }
    void SetFileName(const UnicodeString& name) { request_.FileName = name; }
    UnicodeString InitialDir() const { return request_.InitialDir; }
    void SetInitialDir(const UnicodeString& dir) { request_.InitialDir = dir; }
    // Added (without its dot) to a chosen name that has no extension.
    UnicodeString DefaultExt() const { return request_.DefaultExt; }
    void SetDefaultExt(const UnicodeString& ext) { request_.DefaultExt = ext; }
    TOpenOptions Options() const { return request_.Options; }
    void SetOptions(TOpenOptions options) { request_.Options = options; }

    // Shows the dialog modally; true when the user chose a file (FileName and FilterIndex
    // then hold the choice), false when cancelled (both unchanged).
    virtual bool Execute();

protected:
    TFileDialogRequest request_;
};

// The dialog for choosing the name to save under.
class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* owner);
};

// The dialog for choosing a picture to open: an open dialog whose filter offers the pictures
// the program reads (bitmaps, JPEG pictures, enhanced metafiles) until one is set.
class TOpenPictureDialog : public TOpenDialog {
public:
    explicit TOpenPictureDialog(TComponent* owner);
};

// Asks for one line of text in a small modal dialog; true with `value` changed for OK.
bool InputQuery(const UnicodeString& caption, const UnicodeString& prompt, UnicodeString& value);
// Asks like InputQuery and returns the text, or `defaultValue` when cancelled.
UnicodeString InputBox(const UnicodeString& caption, const UnicodeString& prompt, const UnicodeString& defaultValue);
// Shows a message with an OK button, titled MessageTitle() (through the message box handler,
// which tests script).
void ShowMessage(const UnicodeString& text);
