#include "TextEncoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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
// UTF-16 needs three bytes a unit at most, a surrogate pair four for its two.
constexpr size_t kStagedRoom = 3 * ComposedChunks::kStagedUnits;

// A text already in the file's code page, four bytes a step: a word without an LF is one
// copy, only a word with one goes byte by byte. No trail byte of a code page of two bytes a
// character is ever a CR or an LF.
void CopyWithLineEnds(CStdioFile& file, std::string_view text)
{
    const char* const first = text.data();
    const char* const last = first + text.size();
    for (const char* from = first; from < last;) {
        // Room for two bytes of each (all LFs) at most; pieces this small let the file's
        // buffer fill up before it is written.
        const char* const stop = from + std::min(kPieceBytes, static_cast<size_t>(last - from));
        char* const out = file.Reserve(2 * static_cast<size_t>(stop - from));
        if (out == nullptr)
            return;
        char* next = out;
        while (from < stop) {
            uint32_t word = 0;
            if (stop - from >= 4) {
                std::memcpy(&word, from, 4);
                uint32_t lineFeeds = word ^ 0x0A0A0A0Au;
                if (((lineFeeds - 0x01010101u) & ~lineFeeds & 0x80808080u) == 0) {
                    std::memcpy(next, &word, 4);
                    next += 4;
                    from += 4;
                    continue;
                }
            }
            for (const char* wordEnd = std::min(from + 4, stop); from < wordEnd; ++from) {
                if (*from == '\n' && (from == first || from[-1] != '\r'))
                    *next++ = '\r';
                *next++ = *from;
            }
        }
        file.Commit(static_cast<size_t>(next - out));
    }
}

// The character at text[at], a lead byte with its trail byte included, in UTF-8 at `next`;
// returns how many bytes of the text it took. A lead byte at the text's end or before a byte
// that makes no character with it is written alone, as the system converts it, and counted.
inline size_t PutUtf8OfBytes(const Tables& tables, std::string_view text, size_t at, char*& next,
                             size_t& replaced)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const Tables::Utf8* entry = &tables.utf8OfByte[bytes[at]];
    size_t taken = 1;
    if (entry->kind == Tables::kLineFeed) {
        if (at == 0 || bytes[at - 1] != '\r')
            *next++ = '\r';
    } else if (entry->kind == Tables::kLeadByte) {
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
    // The bytes and the length in one copy; the length's byte is written over next.
    std::memcpy(next, entry, sizeof(entry->bytes) + 1);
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
        if (twos != nullptr) {
            for (; at + 2 <= end; at += 2) {
                const Tables::Utf8OfTwo& two = twos[bytes[at] | bytes[at + 1] << 8];
                if (two.length != Tables::kByteByByte) {
                    std::memcpy(next, &two, sizeof(two));
                    next += two.length;
                    continue;
                }
                PutUtf8OfBytes(tables, text, at, next, replaced);
                PutUtf8OfBytes(tables, text, at + 1, next, replaced);
            }
        }
        // The lead byte of a piece's last character takes its trail byte along.
        while (at < end)
            at += PutUtf8OfBytes(tables, text, at, next, replaced);
        file.Commit(static_cast<size_t>(next - out));
    }
    return replaced;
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
        // Nearly every unit is plain: one test, then the copy.
        if (entry.kind == Tables::kPlain) {
        } else if (entry.kind == Tables::kLineFeed) {
            if (previous != L'\r')
                *next++ = '\r';
        } else if (entry.kind == Tables::kSurrogate) {
            // No code page of two bytes a character at most holds a code point outside the
            // basic plane: a pair is one "?", or nothing for a mark, as a lone half is "?".
            ++replaced;
            bool pair = IsHighSurrogate(unit) && i + 1 < length && IsLowSurrogate(units[i + 1]);
            if (!pair || !IsCombiningMark(CodePointOfPair(unit, units[i + 1]))) {
                *next++ = '?';
                previous = unit;
            }
            i += pair ? 1 : 0;
            continue;
        } else {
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
    if (CopiesByteTexts()) {
        CopyWithLineEnds(file, text);
        return 0;
    }
    return tables_ != nullptr ? BytesToUtf8(file, text, *tables_) : text.size();
}

size_t TextEncoder::Encode(CStdioFile& file, std::wstring_view text) const
{
    // Where the code page is UTF-8 itself (a system set to use UTF-8 for every language), an
    // ANSI file is a UTF-8 file without the byte order mark.
    bool ansi = encoding_ == FileEncoding::kAnsi && codePage_ != CP_UTF8;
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
