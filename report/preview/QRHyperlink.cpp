#include "report/preview/QRHyperlink.h"

#include "platform/win/ShellOpen.h"

namespace {

// Hands text to the first source whose signature begins it; false when none does.
bool handToSources(TObject* Sender, const UnicodeString& text)
{
    // A copy: a source may register or unregister sources while it runs.
    const std::vector<TQRHyperlinkSourceRecord> sources = QRHyperlinkSources();
    for (const TQRHyperlinkSourceRecord& source : sources) {
        if (text.startsWith(source.Signature, Qt::CaseSensitive)) {
            if (source.SourceMethod)
                source.SourceMethod(Sender, text.mid(source.Signature.size()));
            return true;
        }
    }
    return false;
}

} // namespace

void PerformHyperlink(TObject* Sender, const UnicodeString& Link)
{
    // The desktop places the opened document itself; no owner window is handed on.
    const UnicodeString prefix = Link.left(4).toUpper();
    if (prefix == QStringLiteral("EXT:"))
        (void)ShellOpen(Link.mid(4));
    else if (prefix == QStringLiteral("INT:"))
        (void)handToSources(Sender, Link.mid(4));
    else if (!handToSources(Sender, Link))
        (void)ShellOpen(Link);
}
