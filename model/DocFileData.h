// The data side of a document's settings text: one section per kind with the entry fields,
// label texts, tax ratio and item rows; the kinds' pictures travel as files beside it.
#pragma once

#include "Document.h"
#include "System.h"

#include <QStringList>

class TMemIniFile;

// Reads the data sections of the three kinds from an ini already in memory, as LoadDocData does;
// with `pictureFolder` (the settings text's folder, with a trailing "/"; null for none) the
// pictures are read from the files there, else they are left untouched.
void ReadDocData(typDocument& document, const TMemIniFile& ini, const UnicodeString* pictureFolder);

// Writes the three data sections and saves the nine pictures into `folder` (with a trailing
// "/"), appending each picture's path to *pictureFiles. Throws EInOutError when a picture
// cannot be written.
void WriteDocData(TMemIniFile& ini, const typDocument& document, const UnicodeString& folder, QStringList* pictureFiles);
