// ledgrin-regmerge: merges registry editor exports (.reg, UTF-16 or UTF-8) into the program's
// registry file, so that the free edition's history from Windows can be imported here.
//   ledgrin-regmerge FILE.reg...
// A damaged file is reported with its name and line and nothing of it is written.
#include "platform/win/RegistryMerge.h"
#include "platform/win/RegistryStore.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList files = QCoreApplication::arguments().mid(1);
    if (files.isEmpty() || files.first() == QLatin1String("--help")) {
        std::fprintf(stderr, "usage: ledgrin-regmerge FILE.reg...\n"
                             "Merges registry editor exports into %s\n",
                     RegistryFilePath().toLocal8Bit().constData());
        return files.isEmpty() ? 2 : 0;
    }
    int failures = 0;
    for (const QString& file : files) {
        try {
            QStringList leftOut;
            const int values = MergeRegistryFile(file, &leftOut);
            for (const QString& key : leftOut)
                std::fprintf(stderr, "ledgrin-regmerge: %s: key left out, %s\n", file.toLocal8Bit().constData(),
                             key.toLocal8Bit().constData());
            std::printf("%s: %d values merged into %s\n", file.toLocal8Bit().constData(), values,
                        RegistryFilePath().toLocal8Bit().constData());
        } catch (const ERegistryException& e) {
            std::fprintf(stderr, "ledgrin-regmerge: %s\n", e.Message.toLocal8Bit().constData());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
