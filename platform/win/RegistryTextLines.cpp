#include "RegistryTextLines.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstring>

namespace {

// The most bytes read and handed to the decoder at a time.
constexpr qsizetype ChunkBytes = 64 * 1024;
// The room of the first read; it grows while the source fills it.
constexpr qsizetype FirstReadBytes = 4 * 1024;

// The length of `bytes` without a character cut short at its end.
qsizetype completeUtf8(QByteArrayView bytes)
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
    // The room grows while the source fills it, up to a chunk: a short text, or a source that
    // hands out a few bytes at a time, costs no chunk's allocation.
    if (buffer_.isEmpty())
        buffer_.resize(FirstReadBytes);
    else if (filled_ && buffer_.size() < ChunkBytes)
        buffer_.resize(std::min(ChunkBytes, buffer_.size() * 4));
    const qsizetype room = buffer_.size() - waiting_;
    const qsizetype got = std::max<qsizetype>(read_(buffer_.data() + waiting_, room), 0);
    filled_ = got == room;
    done_ = got == 0;
    const qsizetype held = waiting_ + got;
    const qsizetype taken = decode(QByteArrayView(buffer_.constData(), held), done_);
    waiting_ = held - taken;
    std::memmove(buffer_.data(), buffer_.constData() + taken, size_t(waiting_));
    return true;
}

qsizetype TRegistryTextLines::decode(QByteArrayView bytes, bool last)
{
    qsizetype mark = 0;
    if (!started_) {
        if (bytes.size() < 3 && !last)
            return 0;  // too few to tell the encoding by
        started_ = true;
        if (bytes.startsWith("\xFF\xFE")) {
            utf16_ = true;
            mark = 2;
        } else if (bytes.startsWith("\xEF\xBB\xBF")) {
            mark = 3;
        }
    }
    const QByteArrayView rest = bytes.sliced(mark);
    const qsizetype from = text_.size();
    if (utf16_) {
        if (rest.size() % 2 != 0 && last)
            wrongBytes_(QStringLiteral("UTF-16 text with an odd number of bytes"));
        const qsizetype units = rest.size() / 2;
        text_.resize(from + units);
        QChar* out = text_.data() + from;
        const auto* in = reinterpret_cast<const unsigned char*>(rest.data());
        for (qsizetype i = 0; i < units; ++i)
            out[i] = QChar(char16_t(in[2 * i] | in[2 * i + 1] << 8));
        return mark + 2 * units;
    }
    const QByteArrayView whole = last ? rest : rest.first(completeUtf8(rest));
    if (whole.isEmpty())
        return mark;
    // The first characters are decoded as a whole text's are (a mark left after the one taken
    // off goes too); later ones keep every character, a mark among them included.
    QStringDecoder decoder(QStringDecoder::Utf8, decoded_ ? QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom
                                                          : QStringDecoder::Flag::Stateless);
    text_.resize(from + decoder.requiredSpace(whole.size()));
    const QChar* end = decoder.appendToBuffer(text_.data() + from, whole);
    text_.truncate(end - text_.constData());
    decoded_ = true;
    if (decoder.hasError())
        wrongBytes_(QStringLiteral("the file is not UTF-8 text"));
    return mark + whole.size();
}
