#include "AnsiCodePage.h"

#include <windows.h>

#include <cstdint>
#include <cwchar>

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

}  // namespace

bool AnsiCodePageHolds(const wchar_t* units, int count)
{
    return count == 1 ? SurvivesBasic(units[0]) : SurvivesRoundTrip(units, count);
}

size_t PrepareForAnsiCodePage(wchar_t* units, size_t length, size_t& notHeld)
{
    size_t kept = 0;
    for (size_t i = 0; i < length; ++i) {
        wchar_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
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
