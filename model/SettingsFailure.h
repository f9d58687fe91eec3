// The settings store's failures told in the user's words: which settings file, why it could not
// be read or written, and what became of what the user did, in one Japanese sentence; and the
// keys of the file the store left out.
#pragma once

#include "platform/win/RegistryFormat.h"

// Why the store failed, as a clause that "ため" follows ("ディスクに空きがない"): the store's words
// for its failure (regstore::FailureWords, the reason's from the reasons' table), and for a file
// too large its size against the bound; the store's own English sentence never reaches the user.
UnicodeString SettingsFailureReason(const ERegistryException& e);

// A file's size beside the most a settings file may hold, in bytes as the bound is counted:
// "67,108,865 バイト、上限は 67,108,864 バイト".
UnicodeString SettingsSizeText(qint64 bytes);

// "設定ファイル[<file>]は、<why>ため書き込めず、<outcome>。": the settings file in use, the reason
// and `outcome`, which says what was not kept and where the user's input is.
UnicodeString SettingsNotWrittenText(const ERegistryException& e, const UnicodeString& outcome);

// "設定ファイル[<file>]は、<why>ため読み込めず、<outcome>。"
UnicodeString SettingsNotReadText(const ERegistryException& e, const UnicodeString& outcome);

// For a failed write, which reads the file first: the first when the write was refused
// (ERegistryWriteError), else the second.
UnicodeString SettingsNotStoredText(const ERegistryException& e, const UnicodeString& outcome);

// A key the store left out of the settings file, for the list under the start's message:
// "6行目: [<key>]（深さ 40000 段、上限は 512 段）".
UnicodeString SettingsKeyLeftOutText(const TRegistryKeyLeftOut& key);
