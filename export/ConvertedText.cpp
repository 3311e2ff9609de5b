#include "ConvertedText.h"

namespace {

// The six characters of the framework string's trim, NUL and U+FEFF.
constexpr std::wstring_view kTrimmedUnits(L" \t\n\v\f\r\0\xFEFF", 8);

}  // namespace

std::wstring_view ConvertedTextOf(BSTR text)
{
    std::wstring_view whole(text, text != nullptr ? SysStringLen(text) : 0);
    // Nothing but NULs: npos, and npos + 1 is 0.
    return whole.substr(0, whole.find_last_not_of(L'\0') + 1);
}

std::wstring_view TrimConvertedText(std::wstring_view text)
{
    // A text of trimmed units only gives npos, and npos + 1 is 0. Once the end is trimmed, a
    // text that is not empty ends in a unit that is not trimmed, which the search from the
    // front then finds.
    text = text.substr(0, text.find_last_not_of(kTrimmedUnits) + 1);
    return text.empty() ? text : text.substr(text.find_first_not_of(kTrimmedUnits));
}
