// Core types of the runtime: the string types, the extended float and the root object.
#pragma once

#include <QByteArray>
#include <QString>
#include <limits>

// Text inside the program: UTF-16.
using UnicodeString = QString;
// Text in the ANSI code page (code page 932): a byte string.
using AnsiString = QByteArray;
// The 80-bit extended type of amounts and measures.
using Extended = long double;

static_assert(std::numeric_limits<long double>::digits == 64,
              "Extended must be the x87 80-bit type with a 64-bit mantissa");

// Root of the class hierarchy: classes that are freed through a base pointer derive from it.
class TObject {
public:
    virtual ~TObject() = default;
};
