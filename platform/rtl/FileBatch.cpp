#include "FileBatch.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The folder of a replaced file's target.
std::string folderOf(const std::string& target)
{
    return QFile::encodeName(QFileInfo(QFile::decodeName(target.c_str())).absolutePath()).toStdString();
}

} // namespace

TFileBatch::~TFileBatch()
{
    discard();
}

void TFileBatch::discard()
{
    entries_.clear();  // each replacement removes its temporary
}

void TFileBatch::Add(const UnicodeString& fileName, const QByteArray& bytes)
{
    auto file = std::make_unique<TFileReplacement>(QFile::encodeName(fileName).toStdString());
    if (!file->Open()) {
        discard();
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                                .arg(fileName, QString::fromLocal8Bit(file->Reason())));
    }
    // Synced with the whole lot at commit.
    if (!file->Write(bytes.constData(), static_cast<size_t>(bytes.size())) || !file->Finish(false)) {
        discard();
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2")
                              .arg(fileName, QString::fromLocal8Bit(file->Reason())));
    }
    entries_.push_back({fileName, std::move(file)});
}

void TFileBatch::Commit()
{
    // One sync per file system the lot touches: the folders' file systems hold every temporary.
    // Each folder is reached through the replacement that found it, not by its name again.
    std::map<std::string, const TFileReplacement*> folders;
    for (const Entry& e : entries_)
        folders.emplace(folderOf(e.file->Target()), e.file.get());
    auto syncFolders = [&](bool whole) {
        for (const auto& [name, file] : folders) {
            const int fd = file->OpenFolder();
            const bool ok = fd >= 0 && (whole ? ::syncfs(fd) : ::fsync(fd)) == 0;
            const QString reason = ok ? QString() : lastError();
            if (fd >= 0)
                ::close(fd);
            if (!ok)
                return reason;
        }
        return QString();
    };
    const QString reason = syncFolders(true);
    if (!reason.isEmpty()) {
        const QString name = entries_.empty() ? QString() : entries_.front().target;
        discard();
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(name, reason));
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].file->Commit(false)) {
            const UnicodeString name = entries_[i].target;
            const QString why = QString::fromLocal8Bit(entries_[i].file->Reason());
            discard();
            throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(name, why));
        }
    }
    // The new names reach the disk with their folders; the files are in place whatever this gives.
    (void)syncFolders(false);
    // What killed writes of these files left goes, in one look at each folder.
    std::map<const TFileReplacement*, std::vector<std::string>> names;
    for (const Entry& e : entries_) {
        const std::string& target = e.file->Target();
        names[folders.at(folderOf(target))].push_back(target.substr(target.rfind('/') + 1));
    }
    for (const auto& [file, inFolder] : names) {
        if (const int fd = file->OpenFolder(); fd >= 0)
            RemoveLeftoverTemporariesIn(fd, inFolder);
    }
    entries_.clear();
}
