// The class library's exceptions and its string, number and file-name helpers.
// Number text always uses "." and never depends on the process locale.
#pragma once

#include "FileRefusal.h"
#include "System.h"

#include <cstdarg>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

// Base of the class library's exceptions: carries a message shown to the user.
class Exception : public std::exception {
public:
    explicit Exception(const UnicodeString& message) : Message(message), utf8_(message.toUtf8()) {}
    // The message text.
    UnicodeString Message;
    // The message as UTF-8, for diagnostics.
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QByteArray utf8_;
};

// A text could not be converted to a number or another value.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// An index outside a list.
class EListError : public Exception {
public:
    using Exception::Exception;
};

// An input/output operation failed (a file could not be opened, read or written).
class EInOutError : public Exception {
public:
    using Exception::Exception;
    // A failure with why the file was refused.
    EInOutError(const UnicodeString& message, const TFileRefusal& refusal) : Exception(message), Refusal(refusal) {}
    // Why, where the thrower said (a file read through TBoundedFile); None elsewhere.
    TFileRefusal Refusal;
};

// -- text ------------------------------------------------------------------------------------

// Removes characters up to U+0020 at both ends.
UnicodeString Trim(const UnicodeString& s);
// Removes characters up to U+0020 at the start.
UnicodeString TrimLeft(const UnicodeString& s);
// Removes characters up to U+0020 at the end.
UnicodeString TrimRight(const UnicodeString& s);
// Removes bytes up to 0x20 at both ends of ANSI text.
AnsiString Trim(const AnsiString& s);
// ASCII letters to upper case; other characters unchanged.
UnicodeString UpperCase(const UnicodeString& s);
// ASCII letters to lower case; other characters unchanged.
UnicodeString LowerCase(const UnicodeString& s);
// Ordinal comparison by UTF-16 code unit: <0, 0 or >0.
int CompareStr(const UnicodeString& a, const UnicodeString& b);
// Comparison with ASCII letters folded: <0, 0 or >0.
int CompareText(const UnicodeString& a, const UnicodeString& b);
// Equal when ASCII letters are folded.
bool SameText(const UnicodeString& a, const UnicodeString& b);
// Every occurrence of `from` replaced by `to`, left to right, without rescanning.
UnicodeString StringReplaceAll(const UnicodeString& s, const UnicodeString& from, const UnicodeString& to);
// A UTF-16 standard string with the characters of a class-library string.
std::u16string ToU16(const UnicodeString& s);
// A class-library string with the characters of a UTF-16 standard string.
UnicodeString FromU16(const std::u16string& s);

// -- numbers ---------------------------------------------------------------------------------

// Decimal text of an integer.
UnicodeString IntToStr(long long value);
// Upper-case hexadecimal text of an integer, zero-padded to `digits`.
UnicodeString IntToHex(unsigned long long value, int digits);
// Decimal (or "$"/"0x" hexadecimal) text to integer; throws EConvertError when it is not one.
int StrToInt(const UnicodeString& s);
// Like StrToInt, but gives `def` instead of throwing.
int StrToIntDef(const UnicodeString& s, int def);
// Like StrToInt; false (and *value untouched) when the text is not an integer.
bool TryStrToInt(const UnicodeString& s, int* value);
// The value in general format with 15 significant digits, "." as the decimal point: fixed from
// 0.0001 up to 15 integer digits, else scientific ("1E20", "1.5E-7"); "NAN", "INF", "-INF".
UnicodeString FloatToStr(long double value);
// Text with "." as the decimal point to a number; throws EConvertError when it is not one.
long double StrToFloat(const UnicodeString& s);
// Like StrToFloat; false when the text is not a finite number.
bool TryStrToFloat(const UnicodeString& s, long double* value);

// -- format settings and number text ----------------------------------------------------------

// One era of the calendar: its long and short names and the first day it counts from.
struct TEraInfo {
    UnicodeString EraName;
    UnicodeString EraShortName;
    int StartYear = 0;
    int StartMonth = 0;
    int StartDay = 0;
};

// The number, currency, date and time conventions of the formatting routines. They are a
// Japanese system's and fixed, so that no text of the program depends on the user's locale.
struct TFormatSettings {
    // Decimal point and thousands separator of numbers.
    char16_t DecimalSeparator = u'.';
    char16_t ThousandSeparator = u',';
    // The currency sign, its place (0 "¥1", 1 "1¥", 2 "¥ 1", 3 "1 ¥") and the class library's
    // negative currency pattern number (1 is "-¥1").
    UnicodeString CurrencyString;
    int CurrencyFormat = 0;
    int NegCurrFormat = 1;
    // Decimals shown for an amount of money.
    int CurrencyDecimals = 0;
    // Separators that "/" and ":" stand for in date and time formats.
    char16_t DateSeparator = u'/';
    char16_t TimeSeparator = u':';
    // The date and time formats behind "ddddd", "dddddd", "t" and "tt".
    UnicodeString ShortDateFormat;
    UnicodeString LongDateFormat;
    UnicodeString ShortTimeFormat;
    UnicodeString LongTimeFormat;
    // Morning and afternoon markers of "ampm".
    UnicodeString TimeAMString;
    UnicodeString TimePMString;
    // Month names from January and day names from Sunday.
    UnicodeString ShortMonthNames[12];
    UnicodeString LongMonthNames[12];
    UnicodeString ShortDayNames[7];
    UnicodeString LongDayNames[7];
    // The eras of "g", "gg", "e" and "ee", oldest first; a date before the first has no era.
    std::vector<TEraInfo> EraInfo;
};

// The settings every formatting routine uses.
const TFormatSettings& FormatSettings();

// The forms of FloatToStrF.
enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// A value as decimal digits: value = 0.Digits x 10^Exponent.
struct TFloatRec {
    // Decimal exponent of the digits; 32767 for an infinity, -32768 for not-a-number.
    int Exponent = 0;
    // Sign of a value that did not round to zero.
    bool Negative = false;
    // Significant digits "1".."9" first, without trailing zeros; empty for zero.
    std::string Digits;
};

// Rounds a value to at most `precision` significant digits (1..18) and at most `decimals` digits
// after the point, halves away from zero, as the class library's conversions do.
void FloatToDecimal(TFloatRec& result, long double value, int precision, int decimals);
// The value in a form: general (`precision` significant digits), exponent ("1.2345E+003", at
// least `digits` exponent digits), fixed, number (with thousands separators) or currency (the
// settings' sign and patterns), the last three with `digits` decimals.
UnicodeString FloatToStrF(long double value, TFloatFormat format, int precision, int digits);
// The value through a numeric mask: "0" a digit always shown, "#" a digit shown when significant,
// "." the decimal point, "," thousands grouping, "E+" "E-" "e+" "e-" an exponent, text in quotes
// as it stands, other characters as they stand, and up to three sections "positive;negative;zero"
// (the zero section also for a value that rounds to zero; an empty section falls back to the first).
// Rounds halves away from zero to the digits shown, at most 15 significant. An empty mask gives
// FloatToStr.
UnicodeString FormatFloat(const UnicodeString& format, long double value);

// printf-style formatting under the C locale ("." always), into UTF-8 bytes. "%s" takes UTF-8.
std::string CFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Same as CFormat with a va_list.
std::string CFormatV(const char* format, va_list args);
// printf-style formatting under the C locale, as a UTF-16 string. "%s" takes UTF-8.
UnicodeString SPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// strtold under the C locale: reads a leading number; *end receives the index after it.
long double CStrToLongDouble(const char* text, const char** end);
// strtod under the C locale, for numbers that are read as doubles by design.
double CStrToDouble(const char* text, const char** end);

// One argument of Format: an integer, a float, a text or a pointer.
struct TVarRec {
    // Builds an argument from any integer.
    template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
    TVarRec(T v) : value(static_cast<long long>(v)) {}
    // Builds an argument from a float.
    TVarRec(double v) : value(static_cast<long double>(v)) {}
    // Builds an argument from an extended float.
    TVarRec(long double v) : value(v) {}
    // Builds an argument from a text.
    TVarRec(const UnicodeString& v) : value(v) {}
    // Builds an argument from a UTF-8 C string.
    TVarRec(const char* v) : value(UnicodeString::fromUtf8(v)) {}
    // Builds an argument from a UTF-16 literal.
    TVarRec(const char16_t* v) : value(UnicodeString::fromUtf16(v)) {}
    // Builds an argument from a pointer.
    TVarRec(const void* v) : value(v) {}
    // The held value.
    std::variant<long long, long double, UnicodeString, const void*> value;
};

// The class library's Format: "%" [index ":"] ["-"] [width] ["." precision] type, with the
// types d u x e f g n m p s. Floats round halves away from zero; "f", "n" and "m" show two
// decimals ("m" the currency's) unless a precision says otherwise, "m" in the settings' currency
// form ("¥1,234", "-¥1,234"). Throws EConvertError for a bad format or a missing argument.
UnicodeString Format(const UnicodeString& format, std::initializer_list<TVarRec> args);

// -- files and paths -------------------------------------------------------------------------

// The folder part of a path, with its trailing "/".
UnicodeString ExtractFilePath(const UnicodeString& path);
// The file-name part of a path.
UnicodeString ExtractFileName(const UnicodeString& path);
// The extension of a path, with its dot; empty when there is none.
UnicodeString ExtractFileExt(const UnicodeString& path);
// The path with one trailing "/".
UnicodeString IncludeTrailingPathDelimiter(const UnicodeString& path);
// True when the path names an existing file (not a folder).
bool FileExists(const UnicodeString& path);
// True when the path names an existing folder.
bool DirectoryExists(const UnicodeString& path);
// The whole contents of a regular file of at most `maxBytes` bytes, read through TBoundedFile
// (BoundedFile.h: a pipe or a device there is refused, never opened, and a longer file unread);
// throws EInOutError, with why, when it cannot be opened or read or is longer.
QByteArray ReadFileBytes(const UnicodeString& path, qint64 maxBytes);
// The file's path as the file system takes it.
std::string NativePath(const UnicodeString& path);
// The absolute form of a path, relative to the current folder.
UnicodeString ExpandFileName(const UnicodeString& path);
