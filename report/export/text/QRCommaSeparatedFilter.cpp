/*
 * Turns each laid-out page into lines of quoted fields gathered in the document, then encodes that
 * document and replaces the file in one write.
 */
#include "report/export/text/QRCommaSeparatedFilter.h"

#include "report/export/QRExportSettings.h"

UnicodeString QuoteCSVField(const UnicodeString& Text)
{
    UnicodeString field = Text;
    // Inner quotes are doubled before the outer pair goes on, which would otherwise be doubled
    // too: 5" pipe becomes "5"" pipe".
    field.replace(u'"', QStringLiteral("\"\""));
    return u'"' + field + u'"';
}

UnicodeString TQRCommaSeparatedFilter::GetDescription()
{
    return QStringLiteral("Comma separated text file");
}

UnicodeString TQRCommaSeparatedFilter::GetExtension()
{
    return QStringLiteral("CSV");
}

UnicodeString TQRCommaSeparatedFilter::GetFilterName()
{
    return QStringLiteral("Comma Separated");
}

void TQRCommaSeparatedFilter::StorePage()
{
    if (FColCount <= 0)
        return;
    for (int line = 1; line <= FLineCount; ++line) {
        UnicodeString text;
        for (int column = 1; column <= FColCount; ++column) {
            if (column > 1)
                text += QRExportUnit::Separator;
            // An empty cell still gives a pair of quotes, so columns stay aligned.
            text += QuoteCSVField(GetText(column, line));
        }
        finalDoc->Add(text);
    }
}

void TQRCommaSeparatedFilter::SaveStream()
{
    WriteFileAtomically(FFilename, EncodeLines(*finalDoc, QRExportByteEncoding(QRExportUnit::TextEncoding)));
}
