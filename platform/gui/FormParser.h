// The text form of form descriptions: nested "object Name: TClass" ... "end" blocks of
// "Property = value" lines.
#pragma once

#include "platform/rtl/SysUtils.h"

#include <QStringList>
#include <vector>

// A form description that cannot be read; the message names the file and line.
class EFormError : public Exception {
public:
    using Exception::Exception;
};

struct FormProperty;

// A property value: number, string, identifier, set, list, binary data or collection.
struct FormValue {
    enum Kind { Integer, Float, String, Ident, Set, List, Binary, Collection };
    Kind kind = Integer;
    long long integer = 0;
    long double real = 0;
    UnicodeString text;                              // String and Ident
    QStringList set;                                 // Set members
    std::vector<FormValue> list;                     // List items
    QByteArray binary;                               // Binary data
    std::vector<std::vector<FormProperty>> items;    // Collection items
};

struct FormProperty {
    UnicodeString name;  // possibly dotted ("Font.Name")
    FormValue value;
    int line = 0;
};

struct FormObject {
    UnicodeString name;
    UnicodeString className;
    int line = 0;
    std::vector<FormProperty> properties;
    std::vector<FormObject> children;
};

// Parses a whole description; throws EFormError naming `fileName` and the line at fault.
FormObject ParseFormText(const QString& text, const QString& fileName);
