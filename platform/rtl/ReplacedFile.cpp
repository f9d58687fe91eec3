/*
 * Passes each step to a TFileReplacement and turns a false result into an exception naming the
 * file and the reason. The constructor opens, Write appends, and Commit comes last.
 */
#include "ReplacedFile.h"

#include <QFile>

TReplacedFile::TReplacedFile(const UnicodeString& fileName)
    : fileName_(fileName), file_(QFile::encodeName(fileName).toStdString())
{
    if (!file_.Open())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                                .arg(fileName_, QString::fromLocal8Bit(file_.Reason())));
}

// Shared by Write and Commit, so both failures carry the same message.
void TReplacedFile::raiseWriteError()
{
    throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName_, QString::fromLocal8Bit(file_.Reason())));
}

void TReplacedFile::Write(const QByteArray& bytes)
{
    if (!file_.Write(bytes.constData(), static_cast<size_t>(bytes.size())))
        raiseWriteError();
}

void TReplacedFile::Commit()
{
    if (!file_.Commit())
        raiseWriteError();
}
