#include "ShellOpen.h"

#include <QDir>
#include <QUrl>
#include <utility>

namespace {

TShellOpenHandler& handler()
{
    static TShellOpenHandler h;
    return h;
}

} // namespace

TShellOpenHandler SetShellOpenHandler(TShellOpenHandler h)
{
    return std::exchange(handler(), std::move(h));
}

UnicodeString ShellTargetToUrl(const UnicodeString& target)
{
    const QString t = target.trimmed();
    if (t.isEmpty())
        return UnicodeString();
    // A scheme is at least two characters before ":" ("C:" would be a drive).
    if (t.indexOf(u':') > 1) {
        const QUrl url(t, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty())
            return url.toString(QUrl::FullyEncoded);
    }
    if (t.startsWith(u"www.", Qt::CaseInsensitive))
        return QStringLiteral("https://") + t;
    return QUrl::fromLocalFile(QDir::current().absoluteFilePath(t)).toString(QUrl::FullyEncoded);
}

bool ShellOpen(const UnicodeString& target)
{
    const UnicodeString url = ShellTargetToUrl(target);
    if (url.isEmpty() || !handler())
        return false;
    return handler()(url);
}
