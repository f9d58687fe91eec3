/*
 * Hooks the HTML document filter up to the export component base and passes the export options on
 * to variables in the namespace QRHTMLFilterUnit. The component keeps no copy of these options: a
 * setter writes the shared variable and the getter reads it back. Two TQRHTMLFilter objects
 * therefore see the same settings, and the last value set wins for both. The constructor leaves
 * the variables as they are, so a new component shows what was set before.
 */
#include "report/export/html/QRHTMLFilter.h"

#include "report/export/html/QRHTMLDocumentFilter.h"

using namespace QRHTMLFilterUnit;

TQRHTMLFilter::TQRHTMLFilter(TComponent* AOwner)
    : TQRExportFilterComponent(
          AOwner, QRExportFilterClassOf<TQRGHTMLDocumentFilter>(QStringLiteral("TQRGHTMLDocumentFilter")))
{
}

// The namespace prefix is needed: inside the class, plain PictureDir names this method, which
// hides the variable. The same holds for the other pairs below.
UnicodeString TQRHTMLFilter::PictureDir() const { return QRHTMLFilterUnit::PictureDir; }
void TQRHTMLFilter::SetPictureDir(const UnicodeString& Value) { QRHTMLFilterUnit::PictureDir = Value; }
bool TQRHTMLFilter::MultiPage() const { return QRHTMLFilterUnit::MultiPage; }
void TQRHTMLFilter::SetMultiPage(bool Value) { QRHTMLFilterUnit::MultiPage = Value; }
bool TQRHTMLFilter::PageLinks() const { return QRHTMLFilterUnit::PageLinks; }
void TQRHTMLFilter::SetPageLinks(bool Value) { QRHTMLFilterUnit::PageLinks = Value; }
bool TQRHTMLFilter::FirstLastLinks() const { return QRHTMLFilterUnit::FirstLastLinks; }
void TQRHTMLFilter::SetFirstLastLinks(bool Value) { QRHTMLFilterUnit::FirstLastLinks = Value; }
int TQRHTMLFilter::FinalPage() const { return QRHTMLFilterUnit::FinalPage; }
void TQRHTMLFilter::SetFinalPage(int Value) { QRHTMLFilterUnit::FinalPage = Value; }
bool TQRHTMLFilter::Concat() const { return QRHTMLFilterUnit::Concat; }
void TQRHTMLFilter::SetConcat(bool Value) { QRHTMLFilterUnit::Concat = Value; }
int TQRHTMLFilter::ConcatCount() const { return QRHTMLFilterUnit::ConcatCount; }
void TQRHTMLFilter::SetConcatCount(int Value) { QRHTMLFilterUnit::ConcatCount = Value; }
int TQRHTMLFilter::LinkFontSize() const { return QRHTMLFilterUnit::LinkFontSize; }
void TQRHTMLFilter::SetLinkFontSize(int Value) { QRHTMLFilterUnit::LinkFontSize = Value; }
UnicodeString TQRHTMLFilter::LinkFontName() const { return QRHTMLFilterUnit::LinkFontName; }
void TQRHTMLFilter::SetLinkFontName(const UnicodeString& Value) { QRHTMLFilterUnit::LinkFontName = Value; }
TExportTextEncoding TQRHTMLFilter::TextEncoding() const { return QRHTMLFilterUnit::TextEncoding; }
void TQRHTMLFilter::SetTextEncoding(TExportTextEncoding Value) { QRHTMLFilterUnit::TextEncoding = Value; }
