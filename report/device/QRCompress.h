// The adaptive splay-tree coder of stored pages.
#pragma once

#include "platform/rtl/Streams.h"

#include <array>
#include <cstdint>

// Codes bytes as the path to their leaf in a tree that is semi-splayed after every symbol, so
// frequent bytes get short codes. Bits fill each byte from its least significant end. One coder
// serves one page: a fresh coder starts from the same tree, so every page decodes on its own.
class TQRCompress : public TObject {
public:
    // A coder writing to (`compressData`) or reading from `stream` (not owned).
    TQRCompress(TStream* stream, bool compressData);
    // Writes the last, partly filled byte when encoding (see Finish).
    ~TQRCompress() override;
    TQRCompress(const TQRCompress&) = delete;
    TQRCompress& operator=(const TQRCompress&) = delete;

    // Encodes one byte.
    void Compress(std::uint8_t plain);
    // Decodes one byte. Past the end of the stream the missing code bits read as zeros.
    void Expand(std::uint8_t& plain);
    // Writes the pending partial byte, completed with zero bits; the destructor does it too.
    void Finish();

    // The code of a whole block.
    static QByteArray Encode(const QByteArray& plain);
    // `length` bytes decoded from a block of code.
    static QByteArray Decode(const QByteArray& code, qsizetype length);

private:
    void InitializeSplay();
    void Splay(std::uint8_t plain);
    std::uint8_t GetByte();

    TStream* Stream;
    bool CompressFlag;
    std::uint8_t BitPos;
    std::uint16_t InByte = 0;
    std::uint16_t OutByte = 0;
    std::array<std::uint16_t, 256> Left{};
    std::array<std::uint16_t, 256> Right{};
    std::array<std::uint8_t, 513> Up{};
};
