// The words the benchmarks print for what the check before a save found.
#pragma once

#include "model/DocFile.h"

// "unchanged", "changed", "not a file" or "no document".
inline const char* DocFileChangeName(DocFileChange change)
{
    switch (change) {
    case DocFileChange::None:
        return "unchanged";
    case DocFileChange::Changed:
        return "changed";
    case DocFileChange::NotAFile:
        return "not a file";
    case DocFileChange::NoDocument:
        return "no document";
    }
    return "?";
}
