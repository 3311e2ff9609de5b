#include "TextEncoder.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "CombiningMarks.h"
#include "ComposedChunks.h"
#include "Utf16.h"

namespace {

using Tables = CodePageTables;

// Bytes of a text taken at a time into the file's buffer, which then needs room for three
// bytes of each (the UTF-8 of one byte), the longest character after the last, and the spare
// bytes of an entry's copy.
constexpr size_t kPieceBytes = 4096;
constexpr size_t kPieceRoom = 3 * kPieceBytes + 8;
// A text that is copied needs room for two bytes of each (all LFs) at most.
constexpr size_t kCopiedPieceBytes = CStdioFile::kBufferSize / 4;
// UTF-16 needs three bytes a unit at most, a surrogate pair four for its two.
constexpr size_t kStagedRoom = 3 * ComposedChunks::kStagedUnits;

// A text already in the file's code page: the runs between LFs are copied, each LF found by
// memchr, so the walk costs next to nothing beyond the copy itself. No trail byte of a code
// page of two bytes a character is ever a CR or an LF.
void CopyWithLineEnds(CStdioFile& file, std::string_view text)
{
    const char* const first = text.data();
    for (size_t start = 0; start < text.size();) {
        size_t end = start + std::min(kCopiedPieceBytes, text.size() - start);
        char* const out = file.Reserve(2 * (end - start));
        if (out == nullptr)
            return;
        char* next = out;
        for (const char *from = first + start, *stop = first + end; from < stop;) {
            const auto* lineFeed = static_cast<const char*>(std::memchr(from, '\n', stop - from));
            const char* runEnd = lineFeed != nullptr ? lineFeed : stop;
            std::memcpy(next, from, static_cast<size_t>(runEnd - from));
            next += runEnd - from;
            if (lineFeed == nullptr)
                break;
            if (lineFeed == first || lineFeed[-1] != '\r')
                *next++ = '\r';
            *next++ = '\n';
            from = lineFeed + 1;
        }
        file.Commit(static_cast<size_t>(next - out));
        start = end;
    }
}

// The character at text[at], a lead byte with its trail byte included, in UTF-8 at `next`;
// returns how many bytes of the text it took. A lead byte at the text's end or before a byte
// that makes no character with it is written alone, as the system converts it, and counted.
size_t PutUtf8OfBytes(const Tables& tables, std::string_view text, size_t at, char*& next,
                      size_t& replaced)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const Tables::Utf8* entry = &tables.utf8OfByte[bytes[at]];
    size_t taken = 1;
    if (entry->kind == Tables::kLineFeed && (at == 0 || bytes[at - 1] != '\r'))
        *next++ = '\r';
    if (entry->kind == Tables::kLeadByte) {
        const Tables::Utf8* pair =
            at + 1 < text.size()
                ? &tables.utf8OfLeadAndTrail[tables.blockOfLead[bytes[at]] * 256u + bytes[at + 1]]
                : nullptr;
        if (pair != nullptr && pair->kind != Tables::kLeadByte) {
            entry = pair;
            taken = 2;
        } else {
            ++replaced;
        }
    }
    if (entry->kind == Tables::kLacking)
        ++replaced;
    std::memcpy(next, entry->bytes, sizeof(entry->bytes));
    next += entry->length;
    return taken;
}

// A text in the code page into UTF-8, a piece at a time; a code page of one byte a character
// goes two bytes a step through the table of pairs, where nearly every step is one copy.
size_t BytesToUtf8(CStdioFile& file, std::string_view text, const Tables& tables)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const Tables::Utf8OfTwo* twos = tables.Utf8OfByteTwos();
    size_t replaced = 0;
    for (size_t at = 0; at < text.size();) {
        char* const out = file.Reserve(kPieceRoom);
        if (out == nullptr)
            break;
        char* next = out;
        size_t end = at + std::min(kPieceBytes, text.size() - at);
        for (; twos != nullptr && at + 2 <= end; at += 2) {
            const Tables::Utf8OfTwo& two = twos[bytes[at] | bytes[at + 1] << 8];
            if (two.kind != Tables::kPlain) {
                PutUtf8OfBytes(tables, text, at, next, replaced);
                PutUtf8OfBytes(tables, text, at + 1, next, replaced);
                continue;
            }
            std::memcpy(next, two.bytes, sizeof(two.bytes));
            next += two.length;
        }
        // The lead byte of a piece's last character takes its trail byte along.
        while (at < end)
            at += PutUtf8OfBytes(tables, text, at, next, replaced);
        file.Commit(static_cast<size_t>(next - out));
    }
    return replaced;
}

// A code point outside the basic plane in the code page: its bytes when it comes back as
// itself (held by no code page of two bytes a character, but asked of the system all the
// same); otherwise one "?", or nothing for a mark. False when nothing was written.
bool PutPairInCodePage(UINT codePage, const wchar_t* pair, char*& next, size_t& replaced)
{
    char bytes[8];
    wchar_t back[4];
    int length = WideCharToMultiByte(codePage, 0, pair, 2, bytes, sizeof(bytes), nullptr, nullptr);
    if (length > 0 && length <= 2 && MultiByteToWideChar(codePage, 0, bytes, length, back, 4) == 2 &&
        std::wmemcmp(back, pair, 2) == 0) {
        std::memcpy(next, bytes, static_cast<size_t>(length));
        next += length;
        return true;
    }
    ++replaced;
    if (IsCombiningMark(CodePointOfPair(pair[0], pair[1])))
        return false;
    *next++ = '?';
    return true;
}

// Composed UTF-16 into the code page by table, one unit a step. `previous` is the last unit
// written before, so that a CR LF is one line end across chunks, and across a mark left out.
size_t UnitsToCodePage(const Tables& tables, const wchar_t* units, size_t length, char* out,
                       wchar_t& previous, size_t& replaced)
{
    char* next = out;
    for (size_t i = 0; i < length; ++i) {
        wchar_t unit = units[i];
        const Tables::Bytes& entry = tables.OfUnit(unit);
        if (entry.kind == Tables::kLineFeed) {
            if (previous != L'\r')
                *next++ = '\r';
        } else if (entry.kind == Tables::kSurrogate) {
            bool pair = IsHighSurrogate(unit) && i + 1 < length && IsLowSurrogate(units[i + 1]);
            if (!pair) {
                *next++ = '?';
                ++replaced;
            }
            if (!pair || PutPairInCodePage(tables.codePage, units + i, next, replaced))
                previous = units[i + (pair ? 1 : 0)];
            i += pair ? 1 : 0;
            continue;
        } else if (entry.kind == Tables::kLacking) {
            ++replaced;
            // A mark left over from composing is left out rather than written as "?".
            if (IsCombiningMark(unit) && !IsConjoiningJamo(unit))
                continue;
        }
        std::memcpy(next, entry.bytes, sizeof(entry.bytes));
        next += entry.length;
        previous = unit;
    }
    return static_cast<size_t>(next - out);
}

// Composed UTF-16 into UTF-8, every code point as it is and a lone surrogate as U+FFFD.
size_t UnitsToUtf8(const wchar_t* units, size_t length, char* out, wchar_t& previous,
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
        } else if (IsHighSurrogate(c) && i + 1 < length && IsLowSurrogate(units[i + 1])) {
            c = CodePointOfPair(units[i], units[i + 1]);
            ++i;
            *next++ = static_cast<char>(0xF0 | (c >> 18));
            *next++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *next++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *next++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            if (IsSurrogate(c)) {
                c = 0xFFFD;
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

}  // namespace

size_t TextEncoder::Encode(CStdioFile& file, std::string_view text) const
{
    if (encoding_ == FileEncoding::kAnsi) {
        CopyWithLineEnds(file, text);
        return 0;
    }
    return tables_ != nullptr ? BytesToUtf8(file, text, *tables_) : text.size();
}

size_t TextEncoder::Encode(CStdioFile& file, std::wstring_view text) const
{
    bool ansi = encoding_ == FileEncoding::kAnsi;
    if (ansi && tables_ == nullptr)
        return text.size();
    ComposedChunks chunks(text);
    wchar_t staged[ComposedChunks::kStagedUnits];
    size_t length = 0, replaced = 0;
    wchar_t previous = L'\0';
    while (!file.HasError() && chunks.Next(staged, length, replaced)) {
        char* out = file.Reserve(kStagedRoom);
        if (out == nullptr)
            break;
        file.Commit(ansi ? UnitsToCodePage(*tables_, staged, length, out, previous, replaced)
                         : UnitsToUtf8(staged, length, out, previous, replaced));
    }
    return replaced;
}
