// Bands that print only while their Boolean expression holds, move or stretch marked children
// when their height changes, and (the child band named "RowSpace") drop the row spacer after the
// last row of a label sheet's page.
#pragma once

#include "report/core/QRBands.h"

#include <vector>

class TQRPrintable;

// A band printed while its expression holds; with AlwaysUseSpace a false expression prints it
// blank at its full height.
class TQRPBand : public TQRBand {
public:
    explicit TQRPBand(TComponent* owner);
    ~TQRPBand() override;

    // The user's before-print handler, called after the expression allowed the print.
    TQRBandBeforePrintEvent UserBeforePrint() const { return FOldBeforePrint; }
    void SetBeforePrint(TQRBandBeforePrintEvent Value) { FOldBeforePrint = std::move(Value); }
    bool AlwaysUseSpace() const { return FAlwaysUseSpace; }
    void SetAlwaysUseSpace(bool Value) { FAlwaysUseSpace = Value; }
    UnicodeString Expression() const { return FExpression; }
    void SetExpression(const UnicodeString& Value) { FExpression = Value; }
    // Stored with the form; no print reads them.
    bool NotOnFirstPage = false;
    bool NotOnLastPage = false;

    // A height change moves bottom-fixed children and stretches stretching ones (never below 0).
    void SetBounds(int left, int top, int width, int height) override;
    // The band's before-print step: the expression, the blank print, then the user's handler.
    void BandBeforePrint(TQRCustomBand* Sender, bool& PrintBand);

protected:
    // A control switched off for a blank print that is freed meanwhile is forgotten.
    void Notification(TComponent* component, TOperation operation) override;

private:
    TQRBandBeforePrintEvent FOldBeforePrint;
    bool FAlwaysUseSpace = false;
    UnicodeString FExpression;
    std::vector<TControl*> DisabledControls;
    bool hasDisabled = false;
    bool InSetBounds = false;
};

// A child band printed while its expression holds; it counts its prints on each page.
class TQRPChildBand : public TQRChildBand {
public:
    explicit TQRPChildBand(TComponent* owner);

    TQRBandBeforePrintEvent UserBeforePrint() const { return FOldBeforePrint; }
    void SetBeforePrint(TQRBandBeforePrintEvent Value) { FOldBeforePrint = std::move(Value); }
    UnicodeString Expression() const { return FExpression; }
    void SetExpression(const UnicodeString& Value) { FExpression = Value; }
    // How often the band printed on the current page.
    int PagePrints() const { return FPagePrints; }
    void SetPagePrints(int Value) { FPagePrints = Value; }
    bool NotOnFirstPage = false;
    bool NotOnLastPage = false;

    void SetBounds(int left, int top, int width, int height) override;
    // The expression, the count of the page's prints, the row spacer's rule, the user's handler.
    virtual void BandBeforePrint(TQRCustomBand* Sender, bool& PrintBand);

private:
    TQRBandBeforePrintEvent FOldBeforePrint;
    UnicodeString FExpression;
    int FPagePrints = 0;
    int LastPage = 0;
    bool InSetBounds = false;
};

// Moves and stretches a band's marked children by the change of its height.
void QRFollowBandHeight(TWinControl* Band, int Delta);
