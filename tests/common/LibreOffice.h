// Starting LibreOffice as an independent reader: without a window, in a profile of the test's own.
#pragma once

#include <QString>

namespace testsupport {

// The argument that gives a LibreOffice start the profile `folder`, made there first as one that
// has already met the installed version. LibreOffice runs its graphics self-tests at a version's
// first start in a profile, and a start without a window never records that it did: in a new
// profile each start drew sixteen pictures of 4096 pixels square, three quarters of its time.
QString LibreOfficeProfile(const QString& folder);

} // namespace testsupport
