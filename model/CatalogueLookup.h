// Lookups of catalogue rows by code or name, and of the open document's page-object records.
// Codes and names match exactly: by UTF-16 code units, case counts, nothing is trimmed, and an
// empty key matches nothing.
#pragma once

#include "Catalogue.h"
#include "Document.h"

// The paper row of a code; unknown codes give A4 portrait (row 2).
const typPaperDef* FindPaperDef(const UnicodeString& code);
// The kind row of a code; unknown codes give BILL (row 0).
const typKindDef* FindKindDef(const UnicodeString& code);
// The object-type row of a code; unknown codes give UNKNOWN (row 0).
const typCompoTypeDef* FindCompoTypeDef(const UnicodeString& code);
// The zoom row of a code; unknown codes give 60 % (row 5), the reader's default as well.
const typZoomDef* FindZoomDef(const UnicodeString& code);
// The catalogue row of a page-object name, or nullptr. Finding BillLabel sets its default
// caption to the title of the open document's current kind.
const typCompoDef* FindCompoDef(const UnicodeString& name);
// The first record, in list order, of the document's current paper and kind that bears the
// name; nullptr when there is none.
typDocCompo* FindCompo(const typDocument& document, const UnicodeString& name);
// FindCompo on the open document.
typDocCompo* FindCompo(const UnicodeString& name);
