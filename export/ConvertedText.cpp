#include "ConvertedText.h"

namespace {

// The six characters of the framework string's trim, NUL and U+FEFF.
constexpr std::wstring_view kTrimmedUnits(L" \t\n\v\f\r\0\xFEFF", 8);

}  // namespace

std::wstring_view ConvertedTextOf(BSTR text)
{
    std::wstring_view whole(text, text != nullptr ? SysStringLen(text) : 0);
    size_t end = whole.find_last_not_of(L'\0');
    return whole.substr(0, end == std::wstring_view::npos ? 0 : end + 1);
}

std::wstring_view TrimConvertedText(std::wstring_view text)
{
    size_t first = text.find_first_not_of(kTrimmedUnits);
    if (first == std::wstring_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kTrimmedUnits) + 1 - first);
}
