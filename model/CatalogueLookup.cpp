// Lookups over the catalogue tables and the document's records. Keys compare exactly, by UTF-16
// unit, and an empty key finds nothing: through SameKey on the walks, and through the same
// equality in the table of catalogue object names, so the whole model compares alike.
#include "CatalogueLookup.h"

#include "Globals.h"

#include "platform/rtl/SysUtils.h"

#include <QHashFunctions>
#include <unordered_map>

namespace {

// Exact, ordinal, case-sensitive equality of a key and a name or code; an empty key never
// matches, since no code and no name is empty.
bool SameKey(const UnicodeString& key, const UnicodeString& name)
{
    return !key.isEmpty() && CompareStr(key, name) == 0;
}

// The row of a table whose Code matches, else the fallback row.
template <typename Row, int N>
const Row* FindByCode(const Row (&rows)[N], const UnicodeString& code, int fallback)
{
    for (const Row& row : rows) {
        if (SameKey(code, row.Code))
            return &row;
    }
    return &rows[fallback];
}

} // namespace

const typPaperDef* FindPaperDef(const UnicodeString& code)
{
    return FindByCode(PaperDefs, code, PaperIndexA4P);
}

const typKindDef* FindKindDef(const UnicodeString& code)
{
    return FindByCode(KindDefs, code, kindBill);
}

const typCompoTypeDef* FindCompoTypeDef(const UnicodeString& code)
{
    return FindByCode(CompoTypeDefs, code, otUnknown);
}

const typZoomDef* FindZoomDef(const UnicodeString& code)
{
    return FindByCode(ZoomDefs, code, ZoomIndex60);
}

const typCompoDef* FindCompoDef(const UnicodeString& name)
{
    // The catalogue's names never change: a page build asks for every record's row, so the rows
    // are found through a table of names, made once, instead of a walk each time.
    static const std::unordered_map<UnicodeString, typCompoDef*> byName = [] {
        std::unordered_map<UnicodeString, typCompoDef*> rows;
        for (typCompoDef& row : CompoDefs)
            if (!row.Name.isEmpty())
                rows.emplace(row.Name, &row);
        return rows;
    }();
    if (name.isEmpty())
        return nullptr;
    const auto found = byName.find(name);
    if (found == byName.end())
        return nullptr;
    typCompoDef& row = *found->second;
    if (row.Id == 0) {
        const std::int32_t kind = Document.KindIndex;
        row.Caption = KindTitles[kind == kindDelivered || kind == kindEstimated ? kind : kindBill];
    }
    return &row;
}

typDocCompo* FindCompo(const typDocument& document, const UnicodeString& name)
{
    const std::int32_t paper = document.PaperIndex;
    const std::int32_t kind = document.KindIndex;
    for (typDocCompo* compo : document.Compos) {
        if (compo && compo->PaperIndex == paper && compo->KindIndex == kind && SameKey(name, compo->Name))
            return compo;
    }
    return nullptr;
}

typDocCompo* FindCompo(const UnicodeString& name)
{
    return FindCompo(Document, name);
}
