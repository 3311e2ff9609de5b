#include "ConvertedText.h"

namespace {

bool IsTrimmedUnit(wchar_t unit)
{
    switch (unit) {
    case L' ': case L'\t': case L'\n': case L'\v': case L'\f': case L'\r':
    case L'\0': case 0xFEFF:
        return true;
    default:
        return false;
    }
}

}  // namespace

std::wstring_view ConvertedTextOf(BSTR text)
{
    std::wstring_view whole(text, text != nullptr ? SysStringLen(text) : 0);
    size_t end = whole.find_last_not_of(L'\0');
    return whole.substr(0, end == std::wstring_view::npos ? 0 : end + 1);
}

std::wstring_view TrimConvertedText(std::wstring_view text)
{
    size_t first = 0;
    while (first < text.size() && IsTrimmedUnit(text[first]))
        ++first;
    size_t end = text.size();
    while (end > first && IsTrimmedUnit(text[end - 1]))
        --end;
    return text.substr(first, end - first);
}
