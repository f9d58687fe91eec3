/*
 * Gets random identifiers from Qt's QUuid and copies them field by field into the GUID struct; for
 * text the fields go back into a QUuid, which writes the dashes and braces.
 */
#include "Guid.h"

#include <QUuid>

GUID CreateGUID()
{
    const QUuid u = QUuid::createUuid();
    GUID g{};
    g.Data1 = u.data1;
    g.Data2 = u.data2;
    g.Data3 = u.data3;
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = u.data4[i];
    return g;
}

UnicodeString GUIDToString(const GUID& guid)
{
    // QUuid writes lower case; the registry form is upper case.
    QUuid u(guid.Data1, guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2],
            guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return u.toString(QUuid::WithBraces).toUpper();
}

UnicodeString NewGUIDString()
{
    return GUIDToString(CreateGUID());
}
