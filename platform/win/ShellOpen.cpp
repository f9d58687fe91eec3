/*
 * Turns a target text into a URL and hands it to one process-wide handler. ShellOpen reports only
 * success or failure, while ShellExecute uses the same conversion, then checks that a local file
 * exists before it calls the handler and maps the outcome to a numeric code.
 */
#include "ShellOpen.h"

#include <QDir>
#include <QFileInfo>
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
    // A drive path such as "C:\a" has its colon at index 1, so it skips the scheme test and ends
    // here as a file name.
    return QUrl::fromLocalFile(QDir::current().absoluteFilePath(t)).toString(QUrl::FullyEncoded);
}

bool ShellOpen(const UnicodeString& target)
{
    const UnicodeString url = ShellTargetToUrl(target);
    if (url.isEmpty() || !handler())
        return false;
    return handler()(url);
}

intptr_t ShellExecute(void*, const UnicodeString& operation, const UnicodeString& file, const UnicodeString&,
                      const UnicodeString&, int)
{
    // What the system answers when the document opened (any value above 32 does).
    constexpr intptr_t opened = 42;
    if (operation.compare(u"open", Qt::CaseInsensitive) != 0)
        return SE_ERR_NOASSOC;
    const UnicodeString url = ShellTargetToUrl(file);
    if (url.isEmpty())
        return SE_ERR_NOASSOC;
    // Parsing the URL back undoes the percent escapes, so the check sees the real file name.
    const QUrl parsed(url, QUrl::StrictMode);
    if (parsed.isLocalFile() && !QFileInfo::exists(parsed.toLocalFile()))
        return SE_ERR_FNF;
    return handler() && handler()(url) ? opened : SE_ERR_NOASSOC;
}
