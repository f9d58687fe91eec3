// The class library's exceptions and its string, number and file-name helpers.
// Number text always uses "." and never depends on the process locale.
#pragma once

#include "System.h"

#include <cstdarg>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <variant>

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
// Shortest decimal text that reads back as the same value, with "." as the decimal point.
UnicodeString FloatToStr(long double value);
// Text with "." as the decimal point to a number; throws EConvertError when it is not one.
long double StrToFloat(const UnicodeString& s);
// Like StrToFloat; false when the text is not a finite number.
bool TryStrToFloat(const UnicodeString& s, long double* value);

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
// types d u x e f g n m p s. Throws EConvertError for a bad format or a missing argument.
UnicodeString Format(const UnicodeString& format, std::initializer_list<TVarRec> args);

// -- files and paths -------------------------------------------------------------------------

// The folder part of a path, with its trailing "/".
UnicodeString ExtractFilePath(const UnicodeString& path);
// The file-name part of a path.
UnicodeString ExtractFileName(const UnicodeString& path);
// The extension of a path, with its dot; empty when there is none.
UnicodeString ExtractFileExt(const UnicodeString& path);
// The path with its extension replaced (`ext` includes the dot).
UnicodeString ChangeFileExt(const UnicodeString& path, const UnicodeString& ext);
// The path with one trailing "/".
UnicodeString IncludeTrailingPathDelimiter(const UnicodeString& path);
// The path without a trailing "/".
UnicodeString ExcludeTrailingPathDelimiter(const UnicodeString& path);
// True when the path names an existing file (not a folder).
bool FileExists(const UnicodeString& path);
// True when the path names an existing folder.
bool DirectoryExists(const UnicodeString& path);
// The whole contents of a file; throws EInOutError when it cannot be opened or read.
QByteArray ReadFileBytes(const UnicodeString& path);
// Deletes a file; false when it could not.
bool DeleteFile(const UnicodeString& path);
// Creates a folder and any missing parents; false when it could not.
bool ForceDirectories(const UnicodeString& path);
// The absolute form of a path, relative to the current folder.
UnicodeString ExpandFileName(const UnicodeString& path);
