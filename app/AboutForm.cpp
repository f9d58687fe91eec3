/*
 * Shows the program's version, the system's name and live load figures in one box. FormShow fills
 * the texts, opens the processor counter and starts the timer last; each tick of TimerTimer then
 * refreshes the memory display and, while CPULbl is visible, the processor display. The visibility
 * of CPULbl is the flag that FormShow sets, FormClose clears and TimerTimer reads. The counter
 * query belongs to the process rather than to the form, so it has to be given back when the box
 * closes or is destroyed while open.
 */
#include "AboutForm.h"
#include "CpuUsage.h"
#include "ProductConfig.h"
#include "ProgramIcon.h"

#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/Timer.h"
#include "platform/win/ProgramPath.h"
#include "platform/win/RunningSystem.h"
#include "platform/win/ShellOpen.h"
#include "platform/win/ShellProcess.h"
#include "platform/win/VersionInfo.h"

#include <vector>

TAboutBox* AboutBox = nullptr;

namespace {

// The system's name by platform and version; empty for one the table does not know.
UnicodeString systemName(const TOSVersionInfo& info)
{
    const DWORD major = info.dwMajorVersion;
    const DWORD minor = info.dwMinorVersion;
    const UnicodeString& pack = info.szCSDVersion;
    if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        if (major == 3)
            return QStringLiteral("Windows NT 3.x");
        if (major == 4 && minor == 0)
            return QStringLiteral("Windows NT 4.0");
        if (major == 5 && minor == 0)
            return QStringLiteral("Windows 2000");
        if (major == 5 && minor == 1)
            return QStringLiteral("Windows XP");
        if (major == 5 && minor == 2)
            return QStringLiteral("Windows .NET Server");
        if (major == 6)
            return QStringLiteral("Windows Vista");
    } else if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && major == 4) {
        // On this platform the pack text is a single letter that tells releases of one version
        // apart, so it goes into the name itself.
        if (minor == 0)
            return pack == u"B" || pack == u"C" ? QStringLiteral("Windows 95 OSR2") : QStringLiteral("Windows 95");
        if (minor == 10)
            return pack == u"A" ? QStringLiteral("Windows 98 SE") : QStringLiteral("Windows 98");
        if (minor == 90)
            return QStringLiteral("Windows ME");
    }
    // Version 10.0 on the NT platform, for one, matches no branch and ends here. OSVersionText
    // passes the empty text on, and FormShow takes it as the sign to use RunningSystemText.
    return UnicodeString();
}

} // namespace

TAboutBox::TAboutBox(TComponent* AOwner) : TForm(AOwner)
{
    if (!AboutBox)
        AboutBox = this;
    RegisterHandler("FormShow", &TAboutBox::FormShow);
    RegisterHandler("FormClose", &TAboutBox::FormClose);
    RegisterHandler("TimerTimer", &TAboutBox::TimerTimer);
    RegisterHandler("URLLabelClick", &TAboutBox::URLLabelClick);
    RegisterField("Panel1", Panel1);
    RegisterField("Panel2", Panel2);
    RegisterField("ProgramIcon", ProgramIcon);
    RegisterField("Label1", Label1);
    RegisterField("VerLbl", VerLbl);
    RegisterField("Image2", Image2);
    RegisterField("URLLabel", URLLabel);
    RegisterField("Label5", Label5);
    RegisterField("Label6", Label6);
    RegisterField("Panel3", Panel3);
    RegisterField("Label9", Label9);
    RegisterField("OSLbl", OSLbl);
    RegisterField("MemoryLbl", MemoryLbl);
    RegisterField("MemoryProgressBar", MemoryProgressBar);
    RegisterField("CPULbl", CPULbl);
    RegisterField("CPUProgressBar", CPUProgressBar);
    RegisterField("OKButton", OKButton);
    RegisterField("Timer", Timer);
    // The component pointers are null until the description is loaded, so the handlers and fields
    // are registered before this call and the captions and the icon are set after it.
    LoadDescription(QStringLiteral("AboutBox"));
    URLLabel->SetCaption(HomePageAddress());
    Label6->SetCaption(SupportPageAddress());
    // The form description carries no picture; the program draws its own.
    ProgramIcon->Picture()->Assign(ProgramIconPicture(ProgramIcon->Width(), ProgramIcon->Height()).get());
}

TAboutBox::~TAboutBox()
{
    // FormShow turns the timer on and FormClose turns it off, so an enabled timer marks a box
    // destroyed while still open, whose query FormClose has not released.
    if (Timer->Enabled())
        CloseCpuUsageQuery();
    if (AboutBox == this)
        AboutBox = nullptr;
}

UnicodeString TAboutBox::OSVersionText(const TOSVersionInfo& info)
{
    const UnicodeString name = systemName(info);
    if (name.isEmpty())
        return UnicodeString();
    // Windows 95, 98 and ME keep the major and minor version in the high word of the build number.
    // 0x040A07CE is version 4.10, and the mask leaves 0x07CE, build 1998.
    const UnicodeString build = QString::number(info.dwBuildNumber & 0xFFFF);
    // The NT systems carry their service pack as readable text, as in "Windows XP Service Pack 3
    // (Build:2600)". On the others systemName has already used the pack letter, so it is not
    // repeated.
    if (info.dwPlatformId == VER_PLATFORM_WIN32_NT)
        return name + u' ' + info.szCSDVersion + QStringLiteral(" (Build:") + build + u')';
    return name + QStringLiteral(" (Build:") + build + u')';
}

// Works in two steps: the translation table gives a language and a code page, and that pair names
// the string block that holds FileVersion. Apart from a missing table, which returns early, a
// failure on the way leaves fileVersion empty and so ends in the fixed text.
void TAboutBox::GetVersionText()
{
    const UnicodeString program = GetProgramFileName();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSize(program, &handle);
    UnicodeString fileVersion;
    if (size > 0) {
        std::vector<unsigned char> data(size);
        if (GetFileVersionInfo(program, handle, size, data.data())) {
            void* table = nullptr;
            unsigned tableLength = 0;
            if (!VerQueryValue(data.data(), QStringLiteral("\\VarFileInfo\\Translation"), &table, &tableLength))
                return;
            if (tableLength >= 4) {
                const auto* entry = static_cast<const unsigned char*>(table);
                // The table holds pairs of little-endian 16-bit words, and the first pair is the
                // one used. The bytes 11 04 A4 03 give language 0x0411 and code page 0x03A4.
                const unsigned language = unsigned(entry[0] | entry[1] << 8);
                const unsigned codePage = unsigned(entry[2] | entry[3] << 8);
                // Block names are eight hexadecimal digits, so both numbers are padded with zeros
                // to four: the pair above gives \StringFileInfo\041103a4\FileVersion.
                const UnicodeString item = QStringLiteral("\\StringFileInfo\\%1%2\\FileVersion")
                                               .arg(language, 4, 16, QChar(u'0'))
                                               .arg(codePage, 4, 16, QChar(u'0'));
                void* text = nullptr;
                unsigned length = 0;
                // The length counts the closing NUL, hence the minus one. A length of zero has to
                // be refused first, because a size of -1 tells fromUtf16 to search for the
                // terminator itself.
                if (VerQueryValue(data.data(), item, &text, &length) && length > 0)
                    fileVersion = QString::fromUtf16(static_cast<const char16_t*>(text), qsizetype(length) - 1);
            }
        }
    }
    const qsizetype point = fileVersion.lastIndexOf(u'.');
    const UnicodeString head = point < 0 ? UnicodeString() : fileVersion.left(point);
    const UnicodeString tail = point < 0 ? UnicodeString() : fileVersion.mid(point + 1);
    if (!head.isEmpty() && !tail.isEmpty())
        VerLbl->SetCaption(QStringLiteral("Version ") + head + QStringLiteral(" Build(") + tail + u')');
    else
        VerLbl->SetCaption(QStringLiteral("Version 1.0"));
}

void TAboutBox::FormShow(TObject*)
{
    TOSVersionInfo info;
    GetVersionEx(&info);
    // The current version reported here has no Windows name; the line then names the system
    // the program really runs on.
    const UnicodeString windows = OSVersionText(info);
    OSLbl->SetCaption(windows.isEmpty() ? RunningSystemText() : windows);
    GetVersionText();
    if (OpenCpuUsageQuery()) {
        // No figure yet: a load is measured between two samples, and the first reading comes with
        // the first tick.
        CPULbl->SetCaption(QStringLiteral("CPU使用率"));
        CPULbl->SetVisible(true);
        CPUProgressBar->SetVisible(true);
    }
    Timer->SetEnabled(true);
}

void TAboutBox::FormClose(TObject*, TCloseAction&)
{
    // Besides ending the ticks, this tells the destructor that the query has already been
    // released.
    Timer->SetEnabled(false);
    CPULbl->SetVisible(false);
    CPUProgressBar->SetVisible(false);
    CloseCpuUsageQuery();
}

void TAboutBox::TimerTimer(TObject*)
{
    TMemoryStatusEx memory;
    // A failed call leaves the last caption and bar position standing. Memory comes before the
    // processor check, so it is refreshed even when the processor display is hidden.
    if (GlobalMemoryStatusEx(&memory)) {
        MemoryLbl->SetCaption(QStringLiteral("メモリ使用率 ") + QString::number(memory.dwMemoryLoad) + u'%');
        MemoryProgressBar->SetPosition(int(memory.dwMemoryLoad));
    }
    if (!CPULbl->Visible())
        return;
    const std::int32_t load = GetCpuUsagePercent();
    // A negative load means that there is no reading this time; the display keeps its previous
    // figure.
    if (load < 0)
        return;
    CPULbl->SetCaption(QStringLiteral("CPU使用率 ") + QString::number(load) + u'%');
    CPUProgressBar->SetPosition(load);
}

void TAboutBox::URLLabelClick(TObject* Sender)
{
    // The caption is itself the address to open, so the handler needs no table of links and can
    // serve more than one label. A sender that is not a label is ignored.
    if (auto* label = dynamic_cast<TLabel*>(Sender))
        (void)ShellExecute(Widget(), QStringLiteral("open"), label->Caption(), UnicodeString(), UnicodeString(),
                           SW_SHOWNORMAL);
}
