// Whether two paths lead to one file, told by the file system (device and inode), not by how the
// paths are spelt: a link to a folder, a folder mounted twice or a second name of a file gives one
// file several paths.
#pragma once

#include "System.h"

// True when both paths lead to one existing file, links followed.
bool SameFile(const UnicodeString& one, const UnicodeString& other);

// True when both paths name one entry of one folder: the same name in a folder that both reach,
// by whatever path (a link to the folder, a folder mounted twice), and so whatever stands under
// that name, or nothing yet. The same text is always the same entry.
bool SameFolderEntry(const UnicodeString& one, const UnicodeString& other);
