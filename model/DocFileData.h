// The data side of a document's settings text: one section per kind with the entry fields,
// label texts, tax ratio and item rows; the kinds' pictures travel as members beside it.
#pragma once

#include "DocFile.h"
#include "Document.h"

#include "platform/rtl/System.h"

#include <QList>

class DocMembers;
class TMemIniFile;
struct CabinetMember;

// Reads the data sections of the three kinds from an ini already in memory, as LoadDocData does,
// what it lacks taking `defaults`; with `pictures` (null for none) the pictures are read from
// those members, else they are left untouched.
void ReadDocData(typDocument& document, const TMemIniFile& ini, const DocMembers* pictures,
                 const typDocDataDefaults& defaults);

// Writes the three data sections and appends the nine pictures, as members, to *pictures.
void WriteDocData(TMemIniFile& ini, const typDocument& document, QList<CabinetMember>* pictures);

// The item rows of kind `kind` that ReadDocData would read from `ini`, counted up to `atMost + 1`
// at most, so that a text of a million rows is not counted through.
int CountDocRows(const TMemIniFile& ini, int kind, int atMost);
