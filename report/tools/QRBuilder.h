// Reports built at run time: a framework of title and page footer, and a list of a data set's
// fields in columns.
#pragma once

#include "platform/gui/Component.h"
#include "platform/print/Printers.h"
#include "platform/rtl/Classes.h"

class TCustomRororAvu;
class TDataSet;
class TFont;

// How many names NewName gave for one base.
class TNameCount : public TObject {
public:
    int Count = 0;
};

// Builds the framework of a report: its title band with the title and its page footer with the
// page number. Active with a report it built, it frees that report when it goes or is switched
// off; a report handed to it stays the caller's.
class TQRBuilder : public TComponent {
public:
    explicit TQRBuilder(TComponent* owner);
    ~TQRBuilder() override;

    // Switching on builds the framework; switching off frees the report the builder built
    // (and forgets one it was given).
    bool Active() const { return FActive; }
    virtual void SetActive(bool Value);
    // The report's font (owned; "Arial" to start with).
    TFont* Font() const { return FFont; }
    // The page orientation the report takes.
    TPrinterOrientation Orientation() const { return FOrientation; }
    virtual void SetOrientation(TPrinterOrientation Value);
    // The report built or given (nullptr when none).
    TCustomRororAvu* Report() const { return FReport; }
    // Gives the builder a report to add to instead of building one (not owned).
    void SetReport(TCustomRororAvu* Value);
    // The text of the title band (none when empty).
    UnicodeString Title() const { return FTitle; }
    virtual void SetTitle(const UnicodeString& Value);

    // Makes the report (when there is none yet) with its title and page footer bands.
    virtual void BuildFramework();
    // Hands the report over: the builder forgets it and becomes inactive (nullptr when inactive).
    TCustomRororAvu* FetchReport();
    // The base less its first character, numbered 1, 2, ... on successive calls.
    UnicodeString NewName(const UnicodeString& Base);
    // Names every unnamed component of the report's owner (or of the report) after its class.
    void RenameObjects();

protected:
    void Notification(TComponent* component, TOperation operation) override;

    TCustomRororAvu* FReport = nullptr;

private:
    void forgetReport();

    bool FActive = false;
    // True when the builder made the report it holds, and so frees it.
    bool FOwnsReport = false;
    TFont* FFont;
    TPrinterOrientation FOrientation = poPortrait;
    UnicodeString FTitle;
    TStringList* NameList;
};

// Builds a list report: one column per field of a data set, a caption over each.
class TQRListBuilder : public TQRBuilder {
public:
    explicit TQRListBuilder(TComponent* owner);
    ~TQRListBuilder() override;

    // Switching on with a data set builds the framework and the list once; without a data set
    // the builder stays off.
    void SetActive(bool Value) override;
    // The data set listed (not owned; forgotten when it is freed).
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* Value);
    // Names of the fields to list, in order; empty lists every visible field (owned).
    TStrings* Fields() const { return FFields; }
    void SetFields(const TStrings* Value);
    // Fields becomes the names of all fields of the data set.
    void AddAllFields();
    // Adds the column header and detail bands where missing and a column for each field listed
    // that fits across the page (turning a portrait page landscape first). A name the data set
    // does not have raises EDatabaseError.
    virtual void BuildList();

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TDataSet* FDataSet = nullptr;
    TStringList* FFields;
};

// Lists ADataSet's fields (AFieldList, or every visible one when it is null or empty) in a report
// with the title ATitle. With AReport null a new report owned by AOwner is built and stored in
// AReport; a report given receives the columns only. Without a data set nothing happens. A
// failure (an unknown field name) frees a report built here and leaves a given one to its
// caller, then goes on to the caller.
void QRCreateList(TCustomRororAvu*& AReport, TComponent* AOwner, TDataSet* ADataSet, const UnicodeString& ATitle,
                  const TStrings* AFieldList);
