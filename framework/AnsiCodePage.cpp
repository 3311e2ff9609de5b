#include "AnsiCodePage.h"

#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <memory>

#include "Utf16.h"

namespace {

// One code point of one or two UTF-16 units, through the code page and back.
bool SurvivesRoundTrip(const wchar_t* units, int count)
{
    char bytes[8];
    int length = WideCharToMultiByte(CP_ACP, 0, units, count, bytes, sizeof(bytes), nullptr,
                                     nullptr);
    if (length <= 0)
        return false;
    wchar_t back[4];
    return MultiByteToWideChar(CP_ACP, 0, bytes, length, back, 4) == count &&
           std::wmemcmp(back, units, static_cast<size_t>(count)) == 0;
}

// The answer for each character of the basic plane, found on its first use: a page of text
// repeats few distinct characters, and the code page cannot change while the process runs.
enum : uint8_t { kUnknown, kHeld, kLost };
uint8_t basicPlane[0x10000];

bool SurvivesBasic(wchar_t unit)
{
    uint8_t& known = basicPlane[unit];
    if (known == kUnknown)
        known = SurvivesRoundTrip(&unit, 1) ? kHeld : kLost;
    return known == kHeld;
}

bool CodePageIsSingleByte()
{
    CPINFO info = {};
    return GetCPInfo(CP_ACP, &info) && info.MaxCharSize == 1;
}

}  // namespace

size_t PrepareForAnsiCodePage(wchar_t* units, size_t length, size_t& notHeld)
{
    size_t kept = 0;
    for (size_t i = 0; i < length; ++i) {
        wchar_t unit = units[i];
        if (IsHighSurrogate(unit) && i + 1 < length && IsLowSurrogate(units[i + 1])) {
            if (SurvivesRoundTrip(units + i, 2)) {
                units[kept++] = unit;
                units[kept++] = units[i + 1];
            } else {
                units[kept++] = L'?';
                ++notHeld;
            }
            ++i;
            continue;
        }
        if (!SurvivesBasic(unit))
            ++notHeld;
        units[kept++] = unit;
    }
    return kept;
}

const AnsiByteOfUnit* SingleByteAnsiTable()
{
    static const std::unique_ptr<AnsiByteOfUnit[]> table = []() -> std::unique_ptr<AnsiByteOfUnit[]> {
        if (!CodePageIsSingleByte())
            return nullptr;
        // Every unit through the code page and back in one call each way; a surrogate has no
        // byte of its own and stands in as NUL, never held.
        constexpr int kUnits = 0x10000;
        auto units = std::make_unique<wchar_t[]>(kUnits);
        for (int u = 0; u < kUnits; ++u)
            units[u] = IsSurrogate(u) ? L'\0' : static_cast<wchar_t>(u);
        auto bytes = std::make_unique<char[]>(kUnits);
        auto back = std::make_unique<wchar_t[]>(kUnits);
        if (WideCharToMultiByte(CP_ACP, 0, units.get(), kUnits, bytes.get(), kUnits, nullptr,
                                nullptr) != kUnits ||
            MultiByteToWideChar(CP_ACP, 0, bytes.get(), kUnits, back.get(), kUnits) != kUnits)
            return nullptr;
        auto built = std::make_unique<AnsiByteOfUnit[]>(kUnits);
        for (int u = 0; u < kUnits; ++u) {
            bool surrogate = IsSurrogate(u);
            built[u] = {surrogate ? '?' : bytes[u], !surrogate && back[u] == units[u]};
        }
        return built;
    }();
    return table.get();
}

const Utf8OfAnsiByte* Utf8OfSingleByteAnsi()
{
    static const std::unique_ptr<Utf8OfAnsiByte[]> table = []() -> std::unique_ptr<Utf8OfAnsiByte[]> {
        if (!CodePageIsSingleByte())
            return nullptr;
        auto built = std::make_unique<Utf8OfAnsiByte[]>(256);
        for (int b = 0; b < 256; ++b) {
            char byte = static_cast<char>(b);
            wchar_t unit = 0;
            if (MultiByteToWideChar(CP_ACP, 0, &byte, 1, &unit, 1) != 1)
                unit = 0xFFFD;
            Utf8OfAnsiByte& entry = built[b];
            entry = {};
            entry.length = static_cast<uint8_t>(WideCharToMultiByte(
                CP_UTF8, 0, &unit, 1, entry.bytes, sizeof(entry.bytes), nullptr, nullptr));
        }
        return built;
    }();
    return table.get();
}
