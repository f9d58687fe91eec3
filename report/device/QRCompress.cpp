/*
 * Turns bytes into bit codes of varying length and back by walking a binary tree held in Left,
 * Right and Up. Nodes 0 to 255 are inner nodes, 0 being the root, and byte n is leaf n + 256.
 * Compress and Expand both end in Splay, so a decoder's tree matches the encoder's only while it
 * decodes every byte in order from the first.
 */
#include "report/device/QRCompress.h"

// A decoder starts at bit 7, as if a byte were just used up, so the first Expand fetches one.
TQRCompress::TQRCompress(TStream* stream, bool compressData)
    : Stream(stream), CompressFlag(compressData), BitPos(compressData ? 0 : 7)
{
    InitializeSplay();
}

TQRCompress::~TQRCompress()
{
    try {
        Finish();
    } catch (...) {
        // A destructor must not throw; a caller that needs the error calls Finish first.
    }
}

void TQRCompress::Finish()
{
    if (CompressFlag && BitPos != 0) {
        const auto b = static_cast<std::uint8_t>(OutByte);
        // Cleared before the write, so a later Finish, such as the destructor's, writes nothing
        // even if this write throws.
        BitPos = 0;
        OutByte = 0;
        Stream->WriteBuffer(&b, 1);
    }
}

void TQRCompress::InitializeSplay()
{
    for (int i = 1; i <= 512; ++i)
        Up[static_cast<size_t>(i)] = static_cast<std::uint8_t>((i - 1) / 2);
    for (int i = 0; i <= 255; ++i) {
        Left[static_cast<size_t>(i)] = static_cast<std::uint16_t>(2 * i + 1);
        Right[static_cast<size_t>(i)] = static_cast<std::uint16_t>(2 * i + 2);
    }
}

// Climbs two levels at a time, swapping a with b, the sibling of its parent c. In a fresh tree
// byte 0 is leaf 256, with c = 127, d = 63 and b = 128: 256 moves under 63, 128 under 127, and the
// climb goes on from 63. Its next code takes 4 bits instead of 8.
void TQRCompress::Splay(std::uint8_t plain)
{
    unsigned a = plain + 256u;
    do {
        const unsigned c = Up[a];
        if (c == 0) {
            a = 0;
        } else {
            const unsigned d = Up[c];
            unsigned b = Left[d];
            if (c == b) {
                b = Right[d];
                Right[d] = static_cast<std::uint16_t>(a);
            } else {
                Left[d] = static_cast<std::uint16_t>(a);
            }
            if (Left[c] == a)
                Left[c] = static_cast<std::uint16_t>(b);
            else
                Right[c] = static_cast<std::uint16_t>(b);
            Up[a] = static_cast<std::uint8_t>(d);
            Up[b] = static_cast<std::uint8_t>(c);
            a = d;
        }
    } while (a != 0);
}

void TQRCompress::Compress(std::uint8_t plain)
{
    // The path is found leaf to root and sent root first; a leaf is at most 256 steps deep.
    bool stack[512];
    int depth = 0;
    unsigned a = plain + 256u;
    do {
        const unsigned up = Up[a];
        stack[depth++] = Right[up] == a;
        a = up;
    } while (a != 0);
    while (depth > 0) {
        if (stack[--depth])
            OutByte = static_cast<std::uint16_t>(OutByte | (1u << BitPos));
        if (BitPos == 7) {
            const auto b = static_cast<std::uint8_t>(OutByte);
            Stream->WriteBuffer(&b, 1);
            BitPos = 0;
            OutByte = 0;
        } else {
            ++BitPos;
        }
    }
    // Must follow the output: the decoder can reshape its tree only once it knows the byte.
    Splay(plain);
}

std::uint8_t TQRCompress::GetByte()
{
    std::uint8_t b = 0;
    if (Stream->Read(&b, 1) != 1)
        return 0;
    return b;
}

void TQRCompress::Expand(std::uint8_t& plain)
{
    unsigned a = 0;
    do {
        if (BitPos == 7) {
            InByte = GetByte();
            BitPos = 0;
        } else {
            ++BitPos;
        }
        a = (InByte & (1u << BitPos)) ? Right[a] : Left[a];
    } while (a < 256);
    plain = static_cast<std::uint8_t>(a - 256);
    Splay(plain);
}

QByteArray TQRCompress::Encode(const QByteArray& plain)
{
    TMemoryStream out;
    {
        TQRCompress coder(&out, true);
        for (char c : plain)
            coder.Compress(static_cast<std::uint8_t>(c));
        coder.Finish();
    }
    return out.Bytes();
}

// The code holds no length or end mark, so `length` must be the size of the block that was
// encoded.
QByteArray TQRCompress::Decode(const QByteArray& code, qsizetype length)
{
    TMemoryStream in;
    in.WriteBuffer(code.constData(), int(code.size()));
    in.SetPosition(0);
    TQRCompress coder(&in, false);
    QByteArray plain(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i) {
        std::uint8_t b;
        coder.Expand(b);
        plain[i] = static_cast<char>(b);
    }
    return plain;
}
