/*
 * Packs a small version record into a private byte block and looks items up in it again. A reader
 * asks for the size, has the block copied into its own buffer, then queries that buffer; the
 * pointers it gets lead into the buffer and are good only as long as it lives. The first two steps
 * each encode the resource afresh, so a change of the override between them can change the size.
 */
#include "VersionInfo.h"

#include "ProgramPath.h"
#include "ProgramVersion.h"  // made by the build

#include <QDataStream>
#include <QFileInfo>

#include <cstring>

namespace {

// The program's resource: the build's unless a test set another; none when unset.
struct TProgramResource {
    // True with an empty Resource means the program carries no version information; false means
    // the build's version applies.
    bool Overridden = false;
    std::optional<TVersionResource> Resource;
};

TProgramResource& programResource()
{
    static TProgramResource resource;
    return resource;
}

std::optional<TVersionResource> resourceOf(const UnicodeString& fileName)
{
    // Only the running program carries version information here.
    if (QFileInfo(fileName).absoluteFilePath() != QFileInfo(GetProgramFileName()).absoluteFilePath())
        return std::nullopt;
    if (programResource().Overridden)
        return programResource().Resource;
    TVersionResource build;
    // Translation keeps its default from the struct, 0x0411 with 0x04B0.
    build.FileVersion = BuildFileVersion();
    return build;
}

// The block's layout: a magic word, then the translation (flag, language, code page), then the
// file version (flag, UTF-16 text with its terminator). VerQueryValue hands out pointers into it.
constexpr quint32 BlockMagic = 0x4c475649; // "LGVI"

QByteArray encode(const TVersionResource& resource)
{
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << BlockMagic << quint8(resource.Translation.has_value());
    out << quint16(resource.Translation ? resource.Translation->first : 0)
        << quint16(resource.Translation ? resource.Translation->second : 0);
    out << quint8(resource.FileVersion.has_value());
    const UnicodeString text = resource.FileVersion.value_or(UnicodeString());
    out << quint32(text.size() + 1);
    out.writeRawData(reinterpret_cast<const char*>(text.utf16()), int((text.size() + 1) * 2));
    return block;
}

} // namespace

UnicodeString BuildFileVersion()
{
    return QStringLiteral(LEDGRIN_FILE_VERSION);
}

DWORD GetFileVersionInfoSize(const UnicodeString& fileName, DWORD* handle)
{
    if (handle)
        *handle = 0;
    const std::optional<TVersionResource> resource = resourceOf(fileName);
    return resource ? DWORD(encode(*resource).size()) : 0;
}

bool GetFileVersionInfo(const UnicodeString& fileName, DWORD, DWORD size, void* data)
{
    const std::optional<TVersionResource> resource = resourceOf(fileName);
    if (!resource || !data)
        return false;
    const QByteArray block = encode(*resource);
    if (size < DWORD(block.size()))
        return false;
    std::memcpy(data, block.constData(), size_t(block.size()));
    return true;
}

bool VerQueryValue(const void* block, const UnicodeString& subBlock, void** buffer, unsigned* length)
{
    if (!block || !buffer || !length)
        return false;
    // No size comes with the block, so at least the 14 bytes before the text must be readable.
    const auto* bytes = static_cast<const unsigned char*>(block);
    quint32 magic = 0;
    std::memcpy(&magic, bytes, 4);
    if (magic != BlockMagic)
        return false;
    const bool hasTranslation = bytes[4] != 0;
    const unsigned char* translation = bytes + 5;
    const bool hasVersion = bytes[9] != 0;
    quint32 chars = 0;
    // The count sits at offset 10, not a multiple of 4, so it is copied out rather than read
    // through a cast pointer.
    std::memcpy(&chars, bytes + 10, 4);
    const unsigned char* version = bytes + 14;

    if (subBlock.compare(u"\\VarFileInfo\\Translation", Qt::CaseInsensitive) == 0) {
        if (!hasTranslation)
            return false;
        *buffer = const_cast<unsigned char*>(translation);
        *length = 4;
        return true;
    }
    if (!hasTranslation || !hasVersion)
        return false;
    WORD language = 0, codePage = 0;
    std::memcpy(&language, translation, 2);
    std::memcpy(&codePage, translation + 2, 2);
    // For 0x0411 and 0x04B0 this is "\StringFileInfo\041104b0\FileVersion"; the comparison ignores
    // case, so "04B0" matches too.
    const UnicodeString expected = QStringLiteral("\\StringFileInfo\\%1%2\\FileVersion")
                                       .arg(language, 4, 16, QChar(u'0'))
                                       .arg(codePage, 4, 16, QChar(u'0'));
    if (subBlock.compare(expected, Qt::CaseInsensitive) != 0)
        return false;
    *buffer = const_cast<unsigned char*>(version);
    *length = chars;
    return true;
}

void SetProgramVersionResource(const TVersionResource& resource)
{
    programResource() = {true, resource};
}

void SetProgramVersionMissing()
{
    programResource() = {true, std::nullopt};
}

void ResetProgramVersionResource()
{
    programResource() = {};
}
