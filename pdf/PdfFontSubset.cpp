#include "PdfFontSubset.h"
#include "SubsetLibrary.h"

#include <QFile>

#include <hb.h>

#include <deque>
#include <map>
#include <mutex>
#include <utility>

namespace {

// Tables that embedding has no use for: shaping, vertical metrics and device tables. Leaving
// them out also spares the subsetter its closure over the layout rules.
constexpr const char* DroppedTables[] = {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "vhea", "vmtx", "VORG",
                                         "gasp", "hdmx", "LTSH", "VDMX", "kern", "DSIG", "morx", "mort"};

// Subsets kept for documents written again.
constexpr std::size_t KeptSubsets = 8;

// Faces opened once for the life of the process: opening maps the file and HarfBuzz builds its
// lookup tables on first use, which costs more than a page's subset.
struct OpenFaces {
    std::mutex lock;
    std::map<std::pair<QString, int>, hb_face_t*> faces;
    // The latest subsets made, newest last: the same document is often written again.
    struct Made {
        PdfFaceFile file;
        std::vector<char32_t> characters;
        QByteArray subset;
    };
    std::deque<Made> made;

    ~OpenFaces()
    {
        for (auto& [key, face] : faces)
            hb_face_destroy(face);
    }
};

OpenFaces& openFaces()
{
    static OpenFaces open;
    return open;
}

hb_face_t* openFace(const PdfFaceFile& file)
{
    OpenFaces& open = openFaces();
    const std::pair<QString, int> key{file.path, file.index};
    const auto found = open.faces.find(key);
    if (found != open.faces.end())
        return found->second;
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(QFile::encodeName(file.path).constData());
    if (!blob)
        return nullptr;
    hb_face_t* face = hb_face_create(blob, unsigned(file.index));
    hb_blob_destroy(blob);
    if (hb_face_get_glyph_count(face) == 0) {
        hb_face_destroy(face);
        return nullptr;
    }
    open.faces[key] = face;
    return face;
}

} // namespace

QByteArray SubsetPdfFace(const PdfFaceFile& file, const std::vector<char32_t>& characters, UnicodeString* failure)
{
    const auto failed = [failure](const UnicodeString& why) {
        if (failure)
            *failure = why;
        return QByteArray();
    };
    if (!file.Found())
        return failed(QStringLiteral("インストールされていない"));
    std::lock_guard<std::mutex> guard(openFaces().lock);
    std::deque<OpenFaces::Made>& made = openFaces().made;
    for (const OpenFaces::Made& m : made) {
        if (m.file.path == file.path && m.file.index == file.index && m.characters == characters)
            return m.subset;
    }
    // Without the subsetter the face stays out of the PDF, which says so and why.
    const SubsetLibrary* hb = LoadSubsetLibrary(nullptr);
    if (!hb)
        return failed(QStringLiteral("フォント分割ライブラリ「%1」を読み込めない").arg(QString::fromLatin1(SubsetLibraryFile())));
    hb_face_t* face = openFace(file);
    if (!face)
        return failed(QStringLiteral("フォントファイル[%1]を読み込めない").arg(file.path));
    hb_subset_input_t* input = hb->hb_subset_input_create_or_fail();
    if (!input)
        return failed(QStringLiteral("フォント分割ライブラリが使うメモリが足りない"));
    // The missing glyph keeps its shape: a character the face lacks is drawn as that box, as the
    // screen and paper draw it.
    hb->hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_NO_HINTING | HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
    hb_set_t* dropped = hb->hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char* tag : DroppedTables)
        hb_set_add(dropped, hb_tag_from_string(tag, 4));
    hb_set_clear(hb->hb_subset_input_set(input, HB_SUBSET_SETS_LAYOUT_FEATURE_TAG));
    hb_set_t* unicodes = hb->hb_subset_input_unicode_set(input);
    for (const char32_t c : characters)
        hb_set_add(unicodes, c);
    QByteArray bytes;
    if (hb_face_t* subset = hb->hb_subset_or_fail(face, input)) {
        hb_blob_t* blob = hb_face_reference_blob(subset);
        unsigned length = 0;
        const char* data = hb_blob_get_data(blob, &length);
        bytes = QByteArray(data, qsizetype(length));
        hb_blob_destroy(blob);
        hb_face_destroy(subset);
    }
    hb->hb_subset_input_destroy(input);
    if (bytes.isEmpty())
        return failed(QStringLiteral("フォント分割ライブラリがフォントファイル[%1]を分割できない").arg(file.path));
    made.push_back({file, characters, bytes});
    if (made.size() > KeptSubsets)
        made.pop_front();
    return bytes;
}

const char* SubsetLibraryFile()
{
    return LEDGRIN_SUBSET_LIBRARY_FILE;
}
