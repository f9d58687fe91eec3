#include "RegistryTextLines.h"

#include <QStringDecoder>
#include <algorithm>

namespace {

// Bytes handed to the decoder at a time.
constexpr qsizetype ChunkBytes = 64 * 1024;

// The length of `bytes` without a character cut short at its end.
qsizetype completeUtf8(const QByteArray& bytes)
{
    for (qsizetype back = 1; back <= 4 && back <= bytes.size(); ++back) {
        const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((c & 0xC0) == 0x80)
            continue;  // a continuation byte: its lead is further back
        const qsizetype length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
        return length > back ? bytes.size() - back : bytes.size();
    }
    return bytes.size();  // no lead byte: the decoder names the fault
}

} // namespace

bool TRegistryTextLines::next(QStringView* line)
{
    if (ended_)
        return false;
    qsizetype searchFrom = pos_;
    for (;;) {
        const qsizetype end = text_.indexOf(u'\n', searchFrom);
        if (end >= 0) {
            *line = QStringView(text_).sliced(pos_, end - pos_);
            pos_ = end + 1;
            ++number_;
            return true;
        }
        searchFrom = text_.size();
        const qsizetype before = pos_;
        if (!more()) {
            *line = QStringView(text_).sliced(pos_);
            pos_ = text_.size();
            ended_ = true;
            ++number_;
            return true;
        }
        searchFrom -= before - pos_;
    }
}

std::pair<int, QStringView> TRegistryTextLines::firstNonBlank(qsizetype count)
{
    qsizetype at = pos_;
    int line = int(number_) + 1;
    for (;;) {
        while (at < text_.size() && text_[at].isSpace()) {
            if (text_[at] == u'\n')
                ++line;
            ++at;
        }
        if (at < text_.size() && text_.size() - at >= count)
            return {line, QStringView(text_).sliced(at)};
        const qsizetype before = pos_;
        if (!more())
            return {line, QStringView(text_).sliced(at)};
        at -= before - pos_;
    }
}

bool TRegistryTextLines::more()
{
    if (done_)
        return false;
    if (pos_ > 0 && pos_ >= text_.size() / 2) {
        text_.remove(0, pos_);
        pos_ = 0;
    }
    // One buffer for every read: a source that hands out a few bytes at a time costs no
    // chunk's allocation for each.
    if (buffer_.size() != ChunkBytes)
        buffer_.resize(ChunkBytes);
    const qsizetype got = read_(buffer_.data(), ChunkBytes);
    done_ = got <= 0;
    QByteArray chunk = std::exchange(pending_, QByteArray());
    chunk.append(buffer_.constData(), std::max<qsizetype>(got, 0));
    decode(chunk, done_);
    return true;
}

void TRegistryTextLines::decode(QByteArray bytes, bool last)
{
    if (!started_) {
        if (bytes.size() < 3 && !last) {
            pending_ = bytes;  // too few to tell the encoding by
            return;
        }
        started_ = true;
        if (bytes.startsWith("\xFF\xFE")) {
            utf16_ = true;
            bytes.remove(0, 2);
        } else if (bytes.startsWith("\xEF\xBB\xBF")) {
            bytes.remove(0, 3);
        }
    }
    if (utf16_) {
        if (bytes.size() % 2 != 0) {
            if (last)
                wrongBytes_(QStringLiteral("UTF-16 text with an odd number of bytes"));
            pending_ = bytes.right(1);
            bytes.chop(1);
        }
        const qsizetype from = text_.size();
        text_.resize(from + bytes.size() / 2);
        QChar* out = text_.data() + from;
        const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            *out++ = QChar(char16_t(in[i] | in[i + 1] << 8));
        return;
    }
    if (!last) {
        const qsizetype cut = completeUtf8(bytes);
        pending_ = bytes.sliced(cut);
        bytes.truncate(cut);
    }
    // The first chunk is decoded as a whole text is (a mark left after the one taken off goes
    // too); the later ones keep every character, a mark at their start included.
    QStringDecoder decoder(QStringDecoder::Utf8, decoded_ ? QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom
                                                          : QStringDecoder::Flag::Stateless);
    text_.append(decoder(bytes));
    decoded_ = true;
    if (decoder.hasError())
        wrongBytes_(QStringLiteral("the file is not UTF-8 text"));
}
