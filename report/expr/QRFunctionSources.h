// What the additional functions read of the reports and controls on the open forms. Those classes
// sit in the folders above the expression language, so it knows them by these interfaces, which
// they implement: a class test is a cast and admits descendants.
#pragma once

#include "platform/rtl/System.h"

// The report component, as DETAILCOUNT, DETAILNO and COLUMNNO read the first one on the open forms.
class IQRFunctionReport {
public:
    virtual ~IQRFunctionReport() = default;
    // The number of records of its data set.
    virtual int FunctionRecordCount() = 0;
    // The number of the record being printed.
    virtual int FunctionRecordNumber() const = 0;
    // The column being printed.
    virtual int FunctionColumn() const = 0;
};

// The label-sheet report, as PAGECOUNT reads the one named "Sheetloom".
class IQRFunctionPageCount {
public:
    virtual ~IQRFunctionPageCount() = default;
    // The page count of its automatic prepare.
    virtual int FunctionPageCount() const = 0;
};

// The expression control, as GETCAPTION reads it before a published "Caption".
class IQRFunctionCaption {
public:
    virtual ~IQRFunctionCaption() = default;
    // The text it shows.
    virtual UnicodeString FunctionCaption() const = 0;
};
