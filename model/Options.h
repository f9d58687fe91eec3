// The option record: what the options dialog sets and the registry section "SETTING" keeps.
#pragma once

#include "platform/rtl/System.h"

#include <array>
#include <cstdint>

// Number of rounding slots: quantity, unit price, amount and subtotal, tax, total.
constexpr int RoundingSlotCount = 5;

// Program options. Every field is 0, false or empty until the settings are read at the main
// window's first show; the reader supplies the documented defaults.
struct typOptionSettings {
    // Reopen at start the document that was open at the last exit.
    bool IsRemain = false;
    // Keep a ".bak" copy of a document file when it is saved over.
    bool BackupFile = false;
    // A new document starts from the template file.
    bool UseTemplate = false;
    // Path of the template document file.
    UnicodeString TemplateFile;
    // Missing document dates default to today.
    bool SetToday = false;
    // Decimals (0 to 2) of the five rounding slots.
    std::array<std::int32_t, RoundingSlotCount> RateAccuracy{};
    // Rounding of the five slots: 0 round up, 1 truncate, 2 round half up.
    std::array<std::int32_t, RoundingSlotCount> RateType{};
};
