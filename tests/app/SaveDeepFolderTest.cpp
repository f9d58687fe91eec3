// Ctrl+S on the real window offscreen for a document that lies 1,100 folders deep, with the
// desktop's usual limit of 1,024 open files, where `cp` writes it all the same.
#include "FileTestSupport.h"

#include "model/DocFile.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/resource.h>

namespace {

// The desktop's usual limit of open files for one scope.
class UsualOpenFileLimit {
public:
    UsualOpenFileLimit()
    {
        ok_ = ::getrlimit(RLIMIT_NOFILE, &old_) == 0;
        const rlimit usual{std::min<rlim_t>(1024, old_.rlim_max), old_.rlim_max};
        ok_ = ok_ && ::setrlimit(RLIMIT_NOFILE, &usual) == 0;
    }
    ~UsualOpenFileLimit()
    {
        if (ok_)
            ::setrlimit(RLIMIT_NOFILE, &old_);
    }
    UsualOpenFileLimit(const UsualOpenFileLimit&) = delete;
    UsualOpenFileLimit& operator=(const UsualOpenFileLimit&) = delete;
    bool ok() const { return ok_; }

private:
    rlimit old_{};
    bool ok_ = false;
};

} // namespace

TEST(SaveDeepFolder, CtrlSSavesADocumentThousandsOfFoldersDeepWithinTheUsualLimitOfOpenFiles)
{
    QTemporaryDir dir;
    QString deep = dir.path();
    for (int level = 0; level < 1100; ++level)
        deep += QStringLiteral("/d");
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString doc = deep + QStringLiteral("/請求書.lgd");
    {
        typDocument saved;
        ASSERT_TRUE(SaveDocFile(saved, doc));
    }
    const UsualOpenFileLimit limit;
    ASSERT_TRUE(limit.ok());
    apptest::MainWindow w;
    apptest::drop(w, {doc});
    ASSERT_EQ(Document.FileName, doc);
    apptest::typeWork(w);
    w.ctrlKey(Qt::Key_S);
    EXPECT_EQ(w.boxTexts(), QStringList());
    EXPECT_FALSE(Document.Modified);
    // What cabextract unpacks of it holds the typed name.
    QProcess cabextract;
    cabextract.start(QStringLiteral("cabextract"), {QStringLiteral("-q"), QStringLiteral("-p"), QStringLiteral("-F"),
                                                    QStringLiteral("TEMP_LGD.ini"), doc});
    ASSERT_TRUE(cabextract.waitForFinished(-1));
    EXPECT_TRUE(cabextract.readAllStandardOutput().contains("=Acme"));
}
