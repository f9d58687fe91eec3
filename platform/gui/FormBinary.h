// The binary form of form descriptions: the component stream ("TPF0" and typed values) that
// form files and component resource files hold, read into the same tree as the text form.
#pragma once

#include "FormParser.h"

#include <QByteArray>

// Objects, lists and collections nest at most this deep in either form of a description.
constexpr int MaxFormNesting = 64;

// True when the bytes start like a binary description: "TPF0" itself, or a 16- or 32-bit
// resource file that may hold one.
bool LooksLikeBinaryForm(const QByteArray& bytes);

// Reads a binary description: a plain component stream, or the first one found in a 16- or
// 32-bit resource file. Every length is checked against the data, nesting is bounded, and a
// fault raises EFormError naming `fileName` and the byte offset at fault (in place of a line).
FormObject ParseFormBinary(const QByteArray& bytes, const QString& fileName);

// True when the bytes start as a description of either form does: binary (LooksLikeBinaryForm),
// or blanks, after a UTF-8 byte-order mark, and then "object", "inherited" or "inline" in any case.
bool LooksLikeFormData(const QByteArray& head);

// Reads either form: binary when the bytes look binary, else text (UTF-8, or code page 932 when
// the bytes are not UTF-8, as files written on Windows are).
FormObject ParseFormData(const QByteArray& bytes, const QString& fileName);
