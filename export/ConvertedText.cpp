#include "ConvertedText.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "CombiningMarks.h"
#include "framework/AnsiCodePage.h"
#include "framework/Utf16.h"
#include "host/ProcAddress.h"

namespace {

constexpr wchar_t kByteOrderMark = 0xFEFF;
constexpr wchar_t kReplacementCharacter = 0xFFFD;

// Units taken from the text at a time, and the longest stretch of a starter and its marks that
// is composed: NormalizeString's time grows with the square of its input, and a stretch longer
// than this (hundreds of marks on one letter) is written as it stands.
constexpr size_t kChunkUnits = 4096;
constexpr size_t kLongestStretch = 256;
// A chunk may run on over the marks after it, a surrogate pair's second half and the LF of a
// CR LF; a composed stretch may come out longer than it went in.
constexpr size_t kStagedUnits = kChunkUnits + 2 * kLongestStretch + 2;

bool IsPairAt(std::wstring_view text, size_t at)
{
    return at + 1 < text.size() && IsHighSurrogate(text[at]) && IsLowSurrogate(text[at + 1]);
}

bool IsMarkAt(std::wstring_view text, size_t at)
{
    if (IsPairAt(text, at))
        return IsCombiningMark(CodePointOfPair(text[at], text[at + 1]));
    return IsCombiningMark(text[at]);
}

// What the staging must look at in a unit: most text is neither a mark nor a NUL, a byte
// order mark or a surrogate, and is only copied. Found for every unit of the basic plane once.
enum UnitKind : uint8_t { kPlain, kSpecial };

const uint8_t* UnitKinds()
{
    static const std::unique_ptr<uint8_t[]> kinds = [] {
        auto built = std::make_unique<uint8_t[]>(0x10000);
        for (char32_t c = 0; c < 0x10000; ++c) {
            bool special = c == 0 || c == kByteOrderMark || IsSurrogate(c) ||
                           IsCombiningMark(c);
            built[c] = special ? kSpecial : kPlain;
        }
        return built;
    }();
    return kinds.get();
}

bool IsTrimmedUnit(wchar_t unit)
{
    switch (unit) {
    case L' ': case L'\t': case L'\n': case L'\v': case L'\f': case L'\r':
    case L'\0': case kByteOrderMark:
        return true;
    default:
        return false;
    }
}

// Where the chunk that starts at `start` ends: after kChunkUnits units, moved on over the
// marks that belong to the character before the cut, and never between the two halves of a
// surrogate pair or of a CR LF.
size_t ChunkEnd(std::wstring_view text, size_t start)
{
    size_t end = start + std::min(kChunkUnits, text.size() - start);
    size_t marksEnd = std::min(text.size(), end + kLongestStretch);
    while (end < marksEnd && IsMarkAt(text, end))
        end += IsPairAt(text, end) ? 2 : 1;
    if (end < text.size() && ((IsHighSurrogate(text[end - 1]) && IsLowSurrogate(text[end])) ||
                              (text[end - 1] == L'\r' && text[end] == L'\n')))
        ++end;
    return end;
}

using NormalizeStringProc = int(WINAPI*)(NORM_FORM, LPCWSTR, int, LPWSTR, int);

// The system's NormalizeString, found on first use: Windows 7 and later export it from
// KERNEL32, Vista only from NORMALIZ.DLL in the system folder, and an import that the system
// lacks would keep the whole module from loading. Null where neither has it: text is then
// written uncomposed. The library stays loaded for the life of the process, as system DLLs do.
NormalizeStringProc FindNormalizeString()
{
    auto found = ProcAddress<NormalizeStringProc>(GetModuleHandleA("kernel32.dll"),
                                                  "NormalizeString");
    char path[MAX_PATH + 16];
    UINT length = found == nullptr ? GetSystemDirectoryA(path, MAX_PATH) : 0;
    if (length > 0 && length < MAX_PATH) {
        lstrcatA(path, "\\normaliz.dll");
        if (HMODULE library = LoadLibraryA(path))
            found = ProcAddress<NormalizeStringProc>(library, "NormalizeString");
    }
    return found;
}

NormalizeStringProc SystemNormalizeString()
{
    static const NormalizeStringProc normalizeString = FindNormalizeString();
    return normalizeString;
}

// Composes staged[start, length) in place; returns the new length. A stretch that is too
// long, holds a lone surrogate (which NormalizeString refuses) or would grow the chunk beyond
// its room stays as it is; `grown` keeps what the chunk's stretches have added so far.
size_t ComposeStretch(wchar_t* staged, size_t start, size_t length, size_t& grown)
{
    size_t count = length - start;
    if (count > kLongestStretch)
        return length;
    NormalizeStringProc normalizeString = SystemNormalizeString();
    if (normalizeString == nullptr)
        return length;
    wchar_t composed[3 * kLongestStretch];
    int composedCount = normalizeString(NormalizationC, staged + start, static_cast<int>(count),
                                        composed, static_cast<int>(std::size(composed)));
    if (composedCount <= 0)
        return length;
    size_t newCount = static_cast<size_t>(composedCount);
    if (newCount > count) {
        if (grown + (newCount - count) > kLongestStretch)
            return length;
        grown += newCount - count;
    }
    std::copy(composed, composed + composedCount, staged + start);
    return start + newCount;
}

// Copies one chunk into `staged` as the file takes it: NULs as spaces (counted), U+FEFF left
// out, and each stretch from a starter to the next starter that holds a mark composed. Text
// without marks is only copied. Returns the staged length.
size_t Stage(std::wstring_view chunk, wchar_t* staged, size_t& replaced)
{
    size_t length = 0;
    size_t stretchStart = 0;
    bool stretchHasMarks = false;
    size_t grown = 0;
    const uint8_t* kinds = UnitKinds();
    for (size_t i = 0; i < chunk.size(); ++i) {
        wchar_t unit = chunk[i];
        if (kinds[unit] == kPlain && !stretchHasMarks) {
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
            if (stretchHasMarks)
                length = ComposeStretch(staged, stretchStart, length, grown);
            stretchHasMarks = false;
            stretchStart = length;
        }
        staged[length++] = unit;
        if (IsPairAt(chunk, i))
            staged[length++] = chunk[++i];
    }
    if (stretchHasMarks)
        length = ComposeStretch(staged, stretchStart, length, grown);
    return length;
}

// A code page of one byte per character, by table in one walk: the code points it lacks are
// counted, a surrogate pair becomes one "?", and an LF not after a CR becomes CR LF. `previous`
// is the last unit of the chunk before, so that a CR LF pair is one line end across chunks.
size_t EncodeSingleByte(const wchar_t* units, size_t length, const AnsiByteOfUnit* table,
                        char* out, wchar_t& previous, size_t& replaced)
{
    char* next = out;
    for (size_t i = 0; i < length; ++i) {
        wchar_t unit = units[i];
        if (unit == L'\n') {
            if (previous != L'\r')
                *next++ = '\r';
            *next++ = '\n';
        } else if (IsHighSurrogate(unit) && i + 1 < length && IsLowSurrogate(units[i + 1])) {
            *next++ = '?';
            ++replaced;
            unit = units[++i];
        } else {
            const AnsiByteOfUnit& mapped = table[unit];
            *next++ = mapped.byte;
            replaced += mapped.held ? 0 : 1;
        }
        previous = unit;
    }
    return static_cast<size_t>(next - out);
}

// UTF-8 in one walk: every code point as it is, a lone surrogate (no code point) as U+FFFD,
// counted, and an LF not after a CR as CR LF, as in EncodeSingleByte.
size_t EncodeUtf8(const wchar_t* units, size_t length, char* out, wchar_t& previous,
                  size_t& replaced)
{
    char* next = out;
    for (size_t i = 0; i < length; ++i) {
        char32_t c = units[i];
        if (c < 0x80) {
            if (c == L'\n' && previous != L'\r')
                *next++ = '\r';
            *next++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *next++ = static_cast<char>(0xC0 | (c >> 6));
            *next++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (IsHighSurrogate(units[i]) && i + 1 < length && IsLowSurrogate(units[i + 1])) {
            c = CodePointOfPair(units[i], units[i + 1]);
            ++i;
            *next++ = static_cast<char>(0xF0 | (c >> 18));
            *next++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *next++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *next++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            if (IsSurrogate(c)) {
                c = kReplacementCharacter;
                ++replaced;
            }
            *next++ = static_cast<char>(0xE0 | (c >> 12));
            *next++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *next++ = static_cast<char>(0x80 | (c & 0x3F));
        }
        previous = units[i];
    }
    return static_cast<size_t>(next - out);
}

// A code page of two-byte characters goes through the system's conversion; a chunk never ends
// inside a CR LF pair, so each chunk's line ends are its own.
void WriteDoubleByteAnsi(CStdioFile& file, wchar_t* staged, size_t length, size_t& replaced)
{
    char bytes[2 * kStagedUnits];
    length = PrepareForAnsiCodePage(staged, length, replaced);
    int converted = length == 0 ? 0
                                : WideCharToMultiByte(CP_ACP, 0, staged, static_cast<int>(length),
                                                      bytes, static_cast<int>(sizeof(bytes)),
                                                      nullptr, nullptr);
    file.WriteText(std::string_view(bytes, static_cast<size_t>(std::max(converted, 0))));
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

size_t WriteConvertedText(CStdioFile& file, std::wstring_view text, FileEncoding encoding)
{
    const AnsiByteOfUnit* singleByte =
        encoding == FileEncoding::kAnsi ? SingleByteAnsiTable() : nullptr;
    wchar_t staged[kStagedUnits];
    // At most three bytes for one UTF-16 unit, two for an LF; a two-byte code page's chunk
    // goes through this buffer, the others are encoded straight into the file's.
    constexpr size_t kRoom = 3 * kStagedUnits;
    size_t replaced = 0;
    wchar_t previous = L'\0';
    for (size_t start = 0; start < text.size() && !file.HasError();) {
        size_t end = ChunkEnd(text, start);
        size_t length = Stage(text.substr(start, end - start), staged, replaced);
        if (encoding == FileEncoding::kAnsi && singleByte == nullptr) {
            WriteDoubleByteAnsi(file, staged, length, replaced);
        } else if (char* out = file.Reserve(kRoom)) {
            file.Commit(encoding == FileEncoding::kUtf8
                            ? EncodeUtf8(staged, length, out, previous, replaced)
                            : EncodeSingleByte(staged, length, singleByte, out, previous,
                                               replaced));
        }
        start = end;
    }
    return replaced;
}
