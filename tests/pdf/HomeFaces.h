// Faces of boxes that a test builds in the user's own ~/.fonts for characters no installed face
// has, so that only they draw them: the test builds the face in a home of its own and runs again
// in a process there, since a program reads the fonts it has at its start.
#pragma once

#include "platform/graphics/OutlineFont.h"
#include "tests/common/OtherUsers.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

namespace homefaces {

// Builds the face tools/make_outline_face.py makes of `arguments` (after the file and the family)
// at ~/.fonts/<file> of `home`, and runs the current test again there, handed `run`; skips the
// test when python3-fonttools cannot build it.
inline void RunAgainWithFace(const QTemporaryDir& home, const QString& run, const QString& file, const QString& family,
                             const QStringList& arguments)
{
    QDir().mkpath(home.filePath(QStringLiteral(".fonts")));
    QByteArray out;
    if (testsupport::runProgram(QStringLiteral("/usr/bin/python3"),
                                QStringList{testsupport::sourcePath(QStringLiteral("tools/make_outline_face.py")),
                                            home.filePath(QStringLiteral(".fonts/") + file), family, QStringLiteral("--no-space")}
                                    + arguments,
                                &out) != 0)
        GTEST_SKIP() << "python3-fonttools is needed to build the face: " << out.toStdString();
    EXPECT_EQ(testsupport::runCurrentTestAs(::geteuid(), home.path(), run), 0);
}

// Characters of the Basic Multilingual Plane, from U+0800 on, that no installed face has, up to
// `wanted` of them: no marks, which join the character before, and none of the controls,
// joiners and selectors a text draws as nothing (code points not yet assigned and private use
// ones are characters a face may have).
inline std::vector<char32_t> CharactersNoFaceHas(size_t wanted)
{
    std::vector<char32_t> found;
    for (char32_t c = 0x800; c < 0xFFF0 && found.size() < wanted; ++c) {
        const QChar::Category category = QChar::category(c);
        const bool invisible = c >= 0x2060 && c <= 0x206F;  // the block's spare code points too
        if (QChar::isMark(c) || category == QChar::Other_Control || category == QChar::Other_Format ||
            category == QChar::Other_Surrogate || invisible || !FontFileForCharacter(QStringLiteral("IPAPGothic"), c).FileName.isEmpty())
            continue;
        found.push_back(c);
    }
    return found;
}

// A face of boxes, "Boxes Test", for `Count` characters of the Basic Multilingual Plane that no
// installed face has; like faces of symbols, it has no blank.
struct BoxesFace {
    static constexpr size_t Count = 9487;

    // The text the run with the face is handed.
    static QString Run() { return QStringLiteral("large face"); }
    // In the test's first run: finds the characters, builds the face of them and runs the test
    // again with it; skips the test when the installed faces leave fewer characters.
    static void RunAgainWithIt()
    {
        const std::vector<char32_t> characters = CharactersNoFaceHas(Count);
        if (characters.size() < Count)
            GTEST_SKIP() << "the installed faces leave only " << characters.size() << " characters to a face of the test's own";
        const QTemporaryDir home;
        QFile listed(home.filePath(QStringLiteral("characters.txt")));
        ASSERT_TRUE(listed.open(QIODevice::WriteOnly));
        for (const char32_t c : characters)
            listed.write(QByteArray::number(unsigned(c), 16) + '\n');
        listed.close();
        RunAgainWithFace(home, Run(), QStringLiteral("boxes.otf"), QStringLiteral("Boxes Test"),
                         {QStringLiteral("@") + listed.fileName() + QStringLiteral("=box")});
    }
    // In the run with the face: its characters in code order, as one text.
    static QString Text()
    {
        QFile listed(QDir::home().filePath(QStringLiteral("characters.txt")));
        QString text;
        if (listed.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : listed.readAll().split('\n'))
                if (!line.isEmpty())
                    text += QChar(char16_t(line.toUInt(nullptr, 16)));
        }
        return text;
    }
    // The face's file.
    static QString File() { return QDir::home().filePath(QStringLiteral(".fonts/boxes.otf")); }
};

// A face of boxes of 65,535 glyphs, "Plane Test", for the characters of the supplementary private
// use plane, which no installed face has: more than the codes of one embedded font reach.
struct PlaneFace {
    static constexpr char32_t First = 0xF0000, Last = 0xFFFFD;

    // The text the run with the face is handed.
    static QString Run() { return QStringLiteral("face of 65,535 glyphs"); }
    // In the test's first run: builds the face and runs the test again with it; skips the test
    // when an installed face has the plane's characters.
    static void RunAgainWithIt()
    {
        if (!FontFileForCharacter(QStringLiteral("IPAPGothic"), First).FileName.isEmpty())
            GTEST_SKIP() << "an installed face has U+F0000";
        const QTemporaryDir home;
        RunAgainWithFace(home, Run(), QStringLiteral("plane.ttf"), QStringLiteral("Plane Test"),
                         {QStringLiteral("--truetype"), QStringLiteral("%1-%2=box").arg(unsigned(First), 0, 16).arg(unsigned(Last), 0, 16)});
    }
    // A text of `count` of the face's characters taken from both ends of the plane in turn, so that
    // any start of it holds characters of the first font of the face's characters and of the last.
    static QString Text(int count)
    {
        QString text;
        for (int i = 0; i < count; ++i) {
            const char32_t c = i % 2 ? First + char32_t(count - 1 - i / 2) : First + char32_t(i / 2);
            text += QString::fromUcs4(&c, 1);
        }
        return text;
    }
    // The face's file.
    static QString File() { return QDir::home().filePath(QStringLiteral(".fonts/plane.ttf")); }
};

} // namespace homefaces
