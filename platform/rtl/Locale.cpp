/*
 * Answers locale questions from one source: the override when one is set, otherwise Qt's system
 * locale. Both queries go through systemLocale(), which hands out a copy, so they work on it
 * without holding the mutex.
 */
#include "Locale.h"

#include <QLocale>

#include <memory>
#include <mutex>

namespace {

std::mutex overrideMutex;
std::unique_ptr<QLocale> overrideLocale;

QLocale systemLocale()
{
    // Held until the returned copy is made, so a concurrent SetSystemLocaleOverride cannot destroy
    // the locale while it is being copied.
    std::lock_guard<std::mutex> lock(overrideMutex);
    return overrideLocale ? *overrideLocale : QLocale::system();
}

// Primary language numbers of the languages a locale may name.
WORD primaryLanguage(QLocale::Language language)
{
    switch (language) {
    case QLocale::Japanese: return LANG_JAPANESE;
    case QLocale::English: return LANG_ENGLISH;
    case QLocale::Arabic: return 0x01;
    case QLocale::Chinese: return 0x04;
    case QLocale::Czech: return 0x05;
    case QLocale::Danish: return 0x06;
    case QLocale::German: return 0x07;
    case QLocale::Greek: return 0x08;
    case QLocale::Spanish: return 0x0A;
    case QLocale::Finnish: return 0x0B;
    case QLocale::French: return 0x0C;
    case QLocale::Hebrew: return 0x0D;
    case QLocale::Hungarian: return 0x0E;
    case QLocale::Italian: return 0x10;
    case QLocale::Korean: return 0x12;
    case QLocale::Dutch: return 0x13;
    case QLocale::NorwegianBokmal: return 0x14;
    case QLocale::Polish: return 0x15;
    case QLocale::Portuguese: return 0x16;
    case QLocale::Russian: return 0x19;
    case QLocale::Swedish: return 0x1D;
    case QLocale::Thai: return 0x1E;
    case QLocale::Turkish: return 0x1F;
    default: return LANG_NEUTRAL;
    }
}

} // namespace

LCID GetSystemDefaultLCID()
{
    const WORD language = primaryLanguage(systemLocale().language());
    // Japanese, for example, gives 0x400 | 0x11 = 0x411; PRIMARYLANGID takes the 0x11 back out.
    return language == LANG_NEUTRAL ? 0 : (LCID(1) << 10) | language;
}

bool SystemLocaleUsesInches()
{
    // Qt has a separate value for the UK imperial system, which gives false here.
    return systemLocale().measurementSystem() == QLocale::ImperialUSSystem;
}

void SetSystemLocaleOverride(const QLocale* locale)
{
    std::lock_guard<std::mutex> lock(overrideMutex);
    // Keeps a copy, so the caller's locale need not outlive the call; null drops the override.
    overrideLocale = locale ? std::make_unique<QLocale>(*locale) : nullptr;
}
