#include "ComposedChunks.h"

#include <windows.h>

#include <algorithm>
#include <bitset>
#include <iterator>

#include "CombiningMarks.h"
#include "Utf16.h"

namespace {

constexpr wchar_t kByteOrderMark = 0xFEFF;

bool IsPairAt(std::wstring_view text, size_t at)
{
    return at + 1 < text.size() && IsHighSurrogate(text[at]) && IsLowSurrogate(text[at + 1]);
}

bool IsMarkAt(std::wstring_view text, size_t at)
{
    return IsCombiningMark(IsPairAt(text, at) ? CodePointOfPair(text[at], text[at + 1]) : text[at]);
}

using NormalizeStringProc = int(WINAPI*)(NORM_FORM, LPCWSTR, int, LPWSTR, int);

// Composes staged[start, length) in place; returns the new length. A stretch that is too
// long, holds a lone surrogate (which NormalizeString refuses) or would grow the chunk beyond
// its room stays as it is; `grown` keeps what the chunk's stretches have added so far.
size_t ComposeStretch(wchar_t* staged, size_t start, size_t length, size_t& grown)
{
    // The system's NormalizeString, found on first use: Windows 7 and later export it from
    // KERNEL32, Vista only from NORMALIZ.DLL in the system folder, and an import that the
    // system lacks would keep the whole module from loading. Null where neither has it: text
    // is then written uncomposed. The library stays loaded for the life of the process, as
    // system DLLs do.
    static const NormalizeStringProc normalizeString = [] {
        HMODULE module = GetModuleHandleA("kernel32.dll");
        char path[MAX_PATH + 16];
        UINT pathLength = GetSystemDirectoryA(path, MAX_PATH);
        if (GetProcAddress(module, "NormalizeString") == nullptr && pathLength > 0 &&
            pathLength < MAX_PATH) {
            lstrcatA(path, "\\normaliz.dll");
            module = LoadLibraryA(path);
        }
        FARPROC found = module != nullptr ? GetProcAddress(module, "NormalizeString") : nullptr;
        return reinterpret_cast<NormalizeStringProc>(reinterpret_cast<void (*)()>(found));
    }();
    size_t count = length - start;
    if (count > ComposedChunks::kLongestStretch || normalizeString == nullptr)
        return length;
    wchar_t composed[3 * ComposedChunks::kLongestStretch];
    int composedCount = normalizeString(NormalizationC, staged + start, static_cast<int>(count),
                                        composed, static_cast<int>(std::size(composed)));
    if (composedCount <= 0)
        return length;
    size_t newCount = static_cast<size_t>(composedCount);
    size_t growth = newCount > count ? newCount - count : 0;
    if (grown + growth > ComposedChunks::kLongestStretch)
        return length;
    grown += growth;
    std::copy(composed, composed + composedCount, staged + start);
    return start + newCount;
}

}  // namespace

// After kChunkUnits units; past the second half of a surrogate pair or the LF of a CR LF that
// the cut splits, then over the marks that belong to the character before the cut.
size_t ComposedChunks::ChunkEnd()
{
    const size_t size = text_.size();
    size_t end = start_ + std::min(kChunkUnits, size - start_);
    if (end < size &&
        (IsPairAt(text_, end - 1) || (text_[end - 1] == L'\r' && text_[end] == L'\n')))
        ++end;
    size_t marksEnd = std::min(size, end + kLongestStretch);
    while (end < marksEnd && IsMarkAt(text_, end))
        end += IsPairAt(text_, end) ? 2 : 1;
    return end;
}

bool ComposedChunks::Next(wchar_t* staged, size_t& length, size_t& replaced)
{
    if (start_ >= text_.size())
        return false;
    size_t end = ChunkEnd();
    std::wstring_view chunk = text_.substr(start_, end - start_);
    length = 0;
    // A stretch from a starter up to the next: composed when it holds marks, unless it is too
    // long, as the one the chunk before was cut inside.
    size_t stretchStart = 0;
    bool stretchHasMarks = insideLongStretch_;
    bool stretchTooLong = insideLongStretch_;
    size_t grown = 0;
    // One bit for each unit of the basic plane that the staging must look at: a NUL, a byte
    // order mark, a surrogate or a mark. Most text is none of these and is only copied.
    static const std::bitset<0x10000> special = [] {
        std::bitset<0x10000> bits;
        for (char32_t c = 0; c < 0x10000; ++c)
            bits[c] = c == 0 || c == kByteOrderMark || IsSurrogate(c) || IsCombiningMark(c);
        return bits;
    }();
    for (size_t i = 0; i < chunk.size(); ++i) {
        wchar_t unit = chunk[i];
        if (!stretchHasMarks && !special[unit]) {
            stretchStart = length;
            staged[length++] = unit;
            continue;
        }
        if (unit == kByteOrderMark)
            continue;
        if (unit == L'\0') {
            unit = L' ';
            ++replaced;
        }
        if (IsMarkAt(chunk, i)) {
            stretchHasMarks = true;
        } else {
            if (stretchHasMarks && !stretchTooLong)
                length = ComposeStretch(staged, stretchStart, length, grown);
            stretchHasMarks = stretchTooLong = false;
            stretchStart = length;
        }
        staged[length++] = unit;
        if (IsPairAt(chunk, i))
            staged[length++] = chunk[++i];
    }
    // The marks go on past the chunk's end only when their stretch is too long.
    insideLongStretch_ = end < text_.size() && IsMarkAt(text_, end);
    if (stretchHasMarks && !stretchTooLong && !insideLongStretch_)
        length = ComposeStretch(staged, stretchStart, length, grown);
    start_ = end;
    return true;
}
