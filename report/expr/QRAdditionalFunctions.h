// The additional expression functions: counters of the running report, conversions, padding,
// date and time arithmetic, and lookups in the open forms, an ini file or the registry. Their
// failures are error results without a message.
#pragma once

#include "report/expr/QRFunctionLibrary.h"

#include <functional>

class IQRFunctionReport;
class TComponent;

// The first component called `Name` for which `IsOfClass` holds and, when `FieldName` is not
// empty, that is a data set with such a field: in each open form in the screen's order, then in
// each data module; nullptr when there is none.
TComponent* FindNamedComponent(const UnicodeString& Name, const std::function<bool(TComponent*)>& IsOfClass,
                               const UnicodeString& FieldName = UnicodeString());
// The first report on the open forms, in the screen's order and each form's component order.
IQRFunctionReport* FindActiveReport();
// Registers the additional functions in a library, each only when it has no entry of that name.
void RegisterAdditionalQRFunctions(TQRFunctionLibrary* library);

// PAGECOUNT: the total page count of the extended report named "Sheetloom"
class TQREvPageCountFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// DETAILCOUNT: the record count of the first open report
class TQREvDetailCountFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// DETAILNO: the current record number of the first open report
class TQREvDetailNoFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// COLUMNNO: the current column of the first open report
class TQREvColumnNoFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// CURRENCY: the settings' currency sign
class TQREvCurrencyFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// QUERYPARAM(<Q>,<P>): no queries here, always an error
class TQREvQueryParamFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// STRTOINT(<X>)
class TQREvStrToIntFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// STRTONUM(<X>), "." as the decimal point
class TQREvStrToNumFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// GETCAPTION(<S>): the caption of a component on an open form
class TQREvGetCaptionFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// RECORDCOUNT(<DS>): the record count of a data set on an open form
class TQREvRecordCountFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// READINI(<File>,<Section>,<Key>)
class TQREvReadINIFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// READREGISTRY(<Key>,<Subkey>,<Value>): reads only, never creates a key
class TQREvReadRegistryFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// REFORMATDATE(<D>,<F>)
class TQREvReformatDateFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// CALCDATE(<DT>,<D>,<M>,<Y>)
class TQREvCalcDateFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// EXTRACTDAY(<DATE>)
class TQREvExtractDayFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// EXTRACTMONTH(<DATE>)
class TQREvExtractMonthFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// EXTRACTYEAR(<DATE>)
class TQREvExtractYearFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// DAYOFWEEK(<DATE>): 1 for Sunday
class TQREvDayOfWeekFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// DAYSTRING(<D>): the long day name, 1 for Sunday
class TQREvDayStringFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// MONTHSTRING(<M>): the long month name
class TQREvMonthStringFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// CALCTIME(<T>,<H>,<M>,<S>)
class TQREvCalcTimeFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// TRIM(<S>): blanks (U+0020) cut at both ends
class TQREvTrimFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// CHR(<I>): one UTF-16 code unit
class TQREvChrFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// ISNULL(<Table>,<Field>)
class TQREvIsNullFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// ABS(<I>)
class TQREvAbsFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// FIELDLEN(<Table>,<Field>)
class TQREvFieldLenFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// PADLEFT(<S>,<Len>)
class TQREvPadLeftFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
// PADRIGHT(<S>,<Len>)
class TQREvPadRightFunction : public TQREvElementFunction {
public:
    void Calculate(TQREvResult& result) override;
};
