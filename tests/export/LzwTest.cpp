// The LZW coder: the known code streams, round trips across every code width and table clear,
// a PDF reader (qpdf) decoding our streams, and the decoder's errors on broken or hostile input.
#include "report/export/pdf/Lzw.h"

#include "tests/common/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

namespace {

QByteArray encode(const QByteArray& data)
{
    TMemoryStream source, dest;
    if (!data.isEmpty())
        source.WriteBuffer(data.constData(), static_cast<int>(data.size()));
    LZWEncode(&source, &dest);
    return dest.Bytes();
}

QByteArray decode(const QByteArray& codes, std::int64_t limit = 1 << 30)
{
    TMemoryStream source, dest;
    if (!codes.isEmpty())
        source.WriteBuffer(codes.constData(), static_cast<int>(codes.size()));
    LZWDecode(&source, &dest, limit);
    return dest.Bytes();
}

std::string decodeError(const QByteArray& codes, std::int64_t limit = 1 << 30)
{
    try {
        decode(codes, limit);
    } catch (const ELZWError& e) {
        return e.Message.toStdString();
    }
    return "no error";
}

// 1 MB of text-like records with random words, numbers and runs: long enough to fill the table
// many times, varied enough to pass through every code width each time.
QByteArray mixedData()
{
    std::mt19937 random(27);
    static const char* words[] = {"請求書", "invoice ", "delivery ", "0123456789", "    ", "\r\n", "¥", "納品"};
    QByteArray data;
    while (data.size() < 1024 * 1024) {
        switch (random() % 4) {
        case 0:
            data += words[random() % 8];
            break;
        case 1:
            data += QByteArray::number(static_cast<qulonglong>(random()));
            break;
        case 2:
            data += QByteArray(static_cast<int>(random() % 40), static_cast<char>(random()));
            break;
        default:
            for (int i = 0; i < 16; ++i)
                data += static_cast<char>(random());
        }
    }
    data.truncate(1024 * 1024);
    return data;
}

// Codes packed as PDF readers expect them, for streams the encoder would never make.
class CodePacker {
public:
    void put(int code)
    {
        bits_ = (bits_ << width_) | static_cast<std::uint32_t>(code);
        count_ += width_;
        while (count_ >= 8) {
            count_ -= 8;
            bytes_ += static_cast<char>((bits_ >> count_) & 0xFF);
        }
        bits_ &= (1u << count_) - 1;
        if (code == 256) {
            width_ = 9;
            next_ = 258;
        } else if (code != 257 && next_ < 4096 && ++next_ >= 512 && (next_ == 512 || next_ == 1024 || next_ == 2048)) {
            ++width_;
        }
    }
    // The first data code after a clear defines nothing yet; the packer counts it like the others,
    // since the reader's table grows by one per code all the same.
    QByteArray bytes()
    {
        QByteArray out = bytes_;
        if (count_ > 0)
            out += static_cast<char>((bits_ << (8 - count_)) & 0xFF);
        return out;
    }

private:
    QByteArray bytes_;
    std::uint32_t bits_ = 0;
    int count_ = 0;
    int width_ = 9;
    int next_ = 258;
};

} // namespace

TEST(Lzw, KnownStreamsAndRoundTrips)
{
    EXPECT_EQ(encode(QByteArray()).toHex(), QByteArray("804040"));
    EXPECT_EQ(encode("abc").toHex(), QByteArray("80184c463808"));
    EXPECT_EQ(decode(QByteArray::fromHex("804040")), QByteArray());

    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("x"),
        QByteArray(100000, 'a'),                       // a long run: each code one longer (KwKwK)
        QByteArray("abababababababababababab"),
        QByteArray(20000, '\0') + QByteArray(20000, '\xFF'),
        mixedData(),
    };
    for (const QByteArray& data : cases) {
        const QByteArray codes = encode(data);
        ASSERT_EQ(decode(codes), data) << data.size();
    }
    EXPECT_GT(LZWDecodeStat.Ratio, 1.0);
    EXPECT_GE(LZWDecodeStat.Elapsed, 0.0);
}

TEST(Lzw, EncoderAppendsAtTheDestinationsPositionAndReadsTheSourceFromItsStart)
{
    TMemoryStream source, dest;
    source.WriteBuffer("abc", 3);  // position left at the end
    dest.WriteBuffer("HEAD", 4);
    LZWEncode(&source, &dest);
    EXPECT_EQ(dest.Bytes().toHex(), QByteArray("48454144") + "80184c463808");
    EXPECT_NEAR(LZWEncodeStat.Ratio, 10.0 / 3, 1e-9);
}

TEST(Lzw, APdfReaderDecodesOurStream)
{
    const QByteArray data = mixedData();
    const QByteArray codes = encode(data);
    QByteArray pdf = "%PDF-1.4\n";
    QList<int> offsets;
    auto object = [&](const QByteArray& body) {
        offsets << static_cast<int>(pdf.size());
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [] /Count 0 >>");
    object("<< /Length " + QByteArray::number(codes.size()) + " /Filter /LZWDecode >>\nstream\n" + codes +
           "\nendstream");
    const int xref = static_cast<int>(pdf.size());
    pdf += "xref\n0 4\n0000000000 65535 f \n";
    for (int offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lzw.pdf"));
    ASSERT_TRUE(testsupport::writeFile(path, pdf));
    const QString out = dir.filePath(QStringLiteral("out.bin"));
    QByteArray report;
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("/bin/sh"),
                                      {QStringLiteral("-c"),
                                       QStringLiteral("qpdf --show-object=3 --filtered-stream-data \"$0\" > \"$1\""),
                                       path, out},
                                      &report),
              0)
        << report.toStdString();
    EXPECT_TRUE(testsupport::readFile(out) == data);
}

TEST(Lzw, ClearsTheTableAfter3838CodesAndStartsAgainAt9Bits)
{
    // No pair of neighbouring bytes repeats (blocks stepping through all bytes by 1, 3, 5 ...),
    // so no match is longer than a byte: the table fills after exactly 3,838 codes, then comes a
    // clear in 12 bits, then 9-bit codes again.
    QByteArray data;
    for (int step = 1; data.size() < 3839; step += 2)
        for (int i = 0; i < 256 && data.size() < 3839; ++i)
            data += static_cast<char>((i * step) % 256);
    CodePacker expected;
    expected.put(256);
    // The data has no repeated pair within the first table, so the codes are the bytes themselves.
    for (int i = 0; i < 3838; ++i)
        expected.put(static_cast<unsigned char>(data[i]));
    expected.put(256);
    expected.put(static_cast<unsigned char>(data[3838]));
    expected.put(257);
    const QByteArray codes = encode(data);
    ASSERT_EQ(decode(codes), data);
    EXPECT_TRUE(codes == expected.bytes());
}

TEST(Lzw, BrokenStreamsFailWithTheirMessagesAndKeepWhatWasWritten)
{
    const QByteArray codes = encode(QByteArray(5000, 'q') + "tail");
    EXPECT_EQ(decodeError(codes.left(codes.size() - 3)), "LZWDecode: End of stream");
    EXPECT_EQ(decodeError(QByteArray()), "LZWDecode: End of stream");

    CodePacker undefined;
    undefined.put(256);
    undefined.put('a');
    undefined.put(300);  // the next free code is 259
    EXPECT_EQ(decodeError(undefined.bytes()), "LZWDecode: code>=idxCodeTable");

    CodePacker firstIsPending;
    firstIsPending.put(256);
    firstIsPending.put(258);  // no entry exists yet after a clear
    EXPECT_EQ(decodeError(firstIsPending.bytes()), "LZWDecode: code>=idxCodeTable");

    // A bomb: a short stream of ever longer codes may not be unpacked past the caller's limit.
    const QByteArray bomb = encode(QByteArray(1 << 20, 'z'));
    EXPECT_EQ(decodeError(bomb, 1000), "LZWDecode: output limit");
    TMemoryStream source, dest;
    source.WriteBuffer(codes.constData(), static_cast<int>(codes.size() - 3));
    EXPECT_THROW(LZWDecode(&source, &dest, 1 << 20), ELZWError);
    EXPECT_GT(dest.Size(), 4000) << "what was decoded before the cut stays";
}

TEST(Lzw, ATableFilledWithoutAClearGoesOnWithTheFullTable)
{
    // 5,000 single-byte codes without a clear: entries stop at 4095, and later codes still use
    // them. Entry 258 + k is byte k followed by byte k + 1.
    auto byteAt = [](int k) { return static_cast<char>((k * 31 + 7) % 256); };
    CodePacker packer;
    QByteArray expected;
    packer.put(256);
    for (int k = 0; k < 5000; ++k) {
        packer.put(static_cast<unsigned char>(byteAt(k)));
        expected += byteAt(k);
    }
    packer.put(4095);
    expected += byteAt(3837);
    expected += byteAt(3838);
    packer.put(257);
    EXPECT_TRUE(decode(packer.bytes()) == expected);
}
