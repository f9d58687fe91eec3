// The lines of a registry text whose bytes come chunk by chunk, decoded as they come: UTF-16LE
// after its byte order mark, else UTF-8 (after its mark, if any). Only the line being read and
// the chunk after it are held, so a file costs memory in proportion to its longest line, never a
// copy of it whole; a text ending in "\n" has an empty last line. A line is a view that stays
// good until the next one is asked for.
#pragma once

#include "RegistryFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <functional>
#include <utility>

class TRegistryTextLines {
public:
    // Reads through `read`; `wrongBytes` is told why bytes cannot be text (it throws).
    TRegistryTextLines(const TRegistryByteSource& read, std::function<void(const QString&)> wrongBytes)
        : read_(read), wrongBytes_(std::move(wrongBytes))
    {
    }

    // The next line; false after the last.
    bool next(QStringView* line);
    // The number (from 1) of the line `next` gave last.
    int number() const { return static_cast<int>(number_); }
    // True when no line follows the one given last.
    bool atEnd() const { return ended_; }

    // The line, from 1, where the text's first character that is no blank stands, and the text
    // from there on, at least `count` units of it when the text holds them; an empty view when
    // the text is blank. Reads no further than that: a text that begins otherwise than it must
    // is known before the end of its first line, however far away that lies.
    std::pair<int, QStringView> firstNonBlank(qsizetype count);

private:
    // Reads and decodes the next chunk onto the text, dropping what was read when it is most of
    // it (so that a long line is not copied again at every chunk); false once the bytes ended.
    bool more();
    // Decodes what it can of `bytes` onto the text and answers how many bytes it took: the bytes
    // of a character cut short at their end, or too few to tell the encoding by, wait for more.
    qsizetype decode(QByteArrayView bytes, bool last);

    const TRegistryByteSource& read_;
    std::function<void(const QString&)> wrongBytes_;
    // The bytes read: those still waiting for more at its start, then room for the next read.
    QByteArray buffer_;
    qsizetype waiting_ = 0;
    // Whether the source filled the room it was given last.
    bool filled_ = false;
    QString text_;
    qsizetype pos_ = 0;
    qsizetype number_ = 0;
    bool started_ = false;
    bool utf16_ = false;
    bool decoded_ = false;
    bool done_ = false;
    bool ended_ = false;
};
