// A byte buffer the PDF writer fills through a pointer: written bytes go straight to their place,
// room is made only when a write needs more than is left, and clearing keeps the memory, so a
// buffer used again page after page is sized once.
#pragma once

#include <QByteArray>

#include <cstdlib>
#include <cstring>
#include <new>

class TPdfBuffer {
public:
    TPdfBuffer() = default;
    ~TPdfBuffer() { std::free(data_); }
    TPdfBuffer(const TPdfBuffer&) = delete;
    TPdfBuffer& operator=(const TPdfBuffer&) = delete;

    // Where the next `n` bytes go; Advance(k) then counts the k of them written.
    char* Room(qsizetype n)
    {
        if (capacity_ - size_ < n)
            grow(n);
        return data_ + size_;
    }
    void Advance(qsizetype n) { size_ += n; }
    // Makes room for `n` bytes in all, kept until the buffer is freed.
    void Reserve(qsizetype n)
    {
        if (n > capacity_)
            grow(n - size_);
    }

    void Append(const char* bytes, qsizetype n)
    {
        if (n <= 0)
            return;
        std::memcpy(Room(n), bytes, size_t(n));
        size_ += n;
    }
    void Append(const QByteArray& bytes) { Append(bytes.constData(), bytes.size()); }
    template <qsizetype N>
    void Append(const char (&literal)[N])
    {
        Append(literal, N - 1);
    }
    void Append(char c)
    {
        *Room(1) = c;
        ++size_;
    }
    // The number in decimal digits.
    void AppendNumber(long long value);

    char* Data() { return data_; }
    const char* Data() const { return data_; }
    qsizetype Size() const { return size_; }
    bool IsEmpty() const { return size_ == 0; }
    // Empties the buffer and keeps its memory.
    void Clear() { size_ = 0; }
    // Drops the bytes from `size` on.
    void Truncate(qsizetype size) { size_ = size < size_ ? size : size_; }

private:
    void grow(qsizetype n)
    {
        qsizetype capacity = capacity_ < 4096 ? 4096 : 2 * capacity_;
        if (capacity < size_ + n)
            capacity = size_ + n;
        char* data = static_cast<char*>(std::realloc(data_, size_t(capacity)));
        if (!data)
            throw std::bad_alloc();
        data_ = data;
        capacity_ = capacity;
    }

    char* data_ = nullptr;
    qsizetype size_ = 0;
    qsizetype capacity_ = 0;
};

// Appends a PDF literal string of the bytes, parentheses included: "\", "(" and ")" escaped,
// bytes below 0x20 and from 0x80 on as three octal digits.
void AppendPdfLiteral(TPdfBuffer& out, const char* bytes, qsizetype n);

// Writes byte b as it stands in a PDF literal string at p, returning the end (at most 4 bytes).
inline char* PdfEscapedByte(char* p, unsigned char b)
{
    if (b == '\\' || b == '(' || b == ')') {
        p[0] = '\\';
        p[1] = char(b);
        return p + 2;
    }
    if (b < 0x20 || b >= 0x80) {
        p[0] = '\\';
        p[1] = char('0' + (b >> 6));
        p[2] = char('0' + ((b >> 3) & 7));
        p[3] = char('0' + (b & 7));
        return p + 4;
    }
    *p = char(b);
    return p + 1;
}
