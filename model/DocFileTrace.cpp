/*
 * Defines the document trace and words a refusal, adding what the reader found in parentheses only
 * when it said something.
 */
#include "DocFileTrace.h"

TTrace DocTrace{DocTraceVariable, "ledgrin document"};

QString DocRefusalTrace(const QString& path, const TFileRefusal& why, const QString& found, const TFileKind& kind)
{
    const QString words = QStringLiteral("'%1' %2").arg(path, QString::fromStdString(RefusalTrace(why, kind)));
    return found.isEmpty() ? words : QStringLiteral("%1 (%2)").arg(words, found);
}
