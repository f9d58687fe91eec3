// Starting LibreOffice as an independent reader: without a window, in a profile of the test's own.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testsupport {

// The folder of LibreOffice's program files, links followed; empty when it is not installed.
QString LibreOfficeProgramFolder();

// Whether LibreOffice's Draw is installed: pictures open there, and Writer and Calc alone refuse them.
bool LibreOfficeDrawInstalled();

// Converts `files` with `--convert-to target` into `outdir`, in one start without a window (a first
// start takes seconds), in the profile `profile`, made there first: LibreOffice's exit status, and
// what it printed in `log`; -1 when it is not installed. Two conversions sharing a profile can lose
// a result with exit status 0, so each caller gives its own.
int LibreOfficeConvert(const QStringList& files, const QString& target, const QString& outdir, const QString& profile,
                       QByteArray* log);

} // namespace testsupport
