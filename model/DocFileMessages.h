// The document file's refusals told in the user's words: which file was not opened or saved and
// why, in one Japanese sentence whose reason comes from the reasons' table
// (platform/rtl/FileRefusal.h), the same on every road that opens or saves a document.
#pragma once

#include "DocFile.h"

// What a document file is called in the words of its refusals, when it is read.
inline constexpr TFileKind DocFileKind{"Ledgrinの文書ファイル", "a document file", "", "",
                                       "文書ファイルが持てる大きさの上限（ファイルの長さ、明細行の数や画像の大きさ）",
                                       "what a document file may hold (its length, rows and pictures)"};
// The same when a document is saved: what it holds is judged, not a file's length.
inline constexpr TFileKind DocSaveKind{"Ledgrinの文書ファイル", "a document file", "", "",
                                       "文書が保存できる大きさの上限（明細行の数や画像の大きさ）",
                                       "what a document may save (its rows and pictures)"};

// Why the document file `path` was not opened: "Ledgrinファイル[<path>]は壊れているため、
// 開けませんでした。", "…は存在しません。", "…を開けませんでした（<the system's reason>）。".
UnicodeString DocOpenRefusalText(const UnicodeString& path, const TFileRefusal& refusal);

// Why the document was not saved to `path`: "Ledgrinファイル[<path>]は、メモリが足りないため保存
// しませんでした。", "…の保存に失敗しました（<the system's reason>）。". A folder that takes no new
// file is named with its reason. A backup that could not be made is the caller's question.
UnicodeString DocSaveFailureText(const UnicodeString& path, const typDocSaveFailure& failure);
