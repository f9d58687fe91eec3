// Feeds arbitrary bytes to the settings store's reader as a registry file or an export: it must
// never crash, whatever the depth or breadth of the keys. What it read is then written (a fixed
// point of writing and reading again), copied, merged into itself (changing nothing), and merged
// into a second tree that holds a little of its own, as the merge tool does. The same bytes read
// in pieces read the same.
#include "platform/win/RegistryFormat.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TRegistryTree tree;
    QStringList leftOut;
    bool refused = false;
    try {
        tree = ParseRegistryText(bytes, QStringLiteral("fuzz.reg"), &leftOut);
    } catch (const ERegistryException&) {
        refused = true;
    }
    // The same bytes in pieces, as a file may arrive: what is read is the same. Pieces of a few
    // bytes cut characters, line ends and the byte order mark; in a text longer than sixteen of
    // them each is followed by one of a sixteenth of the text, so that it is cut in some thirty
    // places of every kind, not in thousands that would cost the search most of its pace.
    const qsizetype piece = size > 0 ? 1 + data[0] % 13 : 1;
    const qsizetype stride = std::max<qsizetype>(piece, bytes.size() / 16);
    qsizetype at = 0;
    bool shortPiece = false;
    const TRegistryByteSource pieces = [&](char* into, qsizetype room) {
        shortPiece = !shortPiece;
        const qsizetype n = std::min({shortPiece ? piece : stride, room, bytes.size() - at});
        std::memcpy(into, bytes.constData() + at, size_t(n));
        at += n;
        return n;
    };
    try {
        // Read first: a text refused whole must be refused in pieces too.
        const TRegistryTree inPieces = ParseRegistryText(pieces, QStringLiteral("pieces.reg"));
        if (refused || inPieces != tree)
            std::abort();
    } catch (const ERegistryException&) {
        if (!refused)
            std::abort();
    }
    if (refused)
        return 0;

    const QByteArray written = FormatRegistryText(tree);
    QStringList again;
    const TRegistryTree back = ParseRegistryText(written, QStringLiteral("written.reg"), &again);
    if (!again.isEmpty() || FormatRegistryText(back) != written)
        std::abort();

    TRegistryTree copy = back;
    MergeRegistryTree(copy, back);
    if (!(copy == back))
        std::abort();

    TRegistryTree second;
    second.CreateKey({QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("Software"), QStringLiteral("Own")})
        .SetValue(QStringLiteral("kept"), REG_DWORD, QByteArray(4, '\1'));
    MergeRegistryTree(second, back);
    QStringList none;
    if (ParseRegistryText(FormatRegistryText(second), QStringLiteral("merged.reg"), &none) != second || !none.isEmpty())
        std::abort();
    return 0;
}
