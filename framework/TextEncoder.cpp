#include "TextEncoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "CombiningMarks.h"
#include "ComposedChunks.h"
#include "Utf16.h"

namespace {

using Tables = CodePageTables;

// Bytes of a text taken at a time into the file's buffer; pieces this small let the buffer
// fill up before it is written. A piece needs room for three bytes of each of its bytes (the
// UTF-8 of one byte) and the spare bytes of an entry's copy.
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
        // Room for two bytes of each (all LFs) at most.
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

// text[at, end) of a text in the code page in UTF-8 at `out`, which it moves past what it
// wrote; returns where it stopped, one byte past `end` where the piece's last byte is a lead
// byte that takes its trail byte along. A code page of one byte a character goes two bytes a
// step through the table of pairs, where nearly every step is one copy; what that table
// leaves to single bytes, and every byte of a code page of two bytes a character, goes
// through the table of bytes. A lead byte at the text's end or before a byte that makes no
// character with it is written alone, as the system converts it, and counted.
size_t BytesToUtf8(const Tables& tables, std::string_view text, size_t at, size_t end,
                   char*& out, size_t& replaced)
{
    // A local place to write, which the loop keeps in a register rather than behind the
    // reference.
    char* next = out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const Tables::Utf8OfTwo* twos = tables.Utf8OfByteTwos();
    while (at < end) {
        for (; twos != nullptr && at + 1 < end; at += 2) {
            const Tables::Utf8OfTwo& two = twos[bytes[at] | bytes[at + 1] << 8];
            if (two.length == Tables::kByteByByte)
                break;
            std::memcpy(next, &two, sizeof(two));
            next += two.length;
        }
        if (at == end)
            break;
        const Tables::Utf8* entry = &tables.utf8OfByte[bytes[at]];
        if (entry->kind == Tables::kLineFeed && (at == 0 || bytes[at - 1] != '\r'))
            *next++ = '\r';
        if (entry->kind == Tables::kLeadByte && at + 1 < text.size()) {
            const Tables::Utf8& pair =
                tables.utf8OfLeadAndTrail[tables.blockOfLead[bytes[at]] * 256u + bytes[at + 1]];
            if (pair.kind != Tables::kLeadByte) {
                entry = &pair;
                ++at;
            }
        }
        // A lead byte still alone, like a character the code page lacks, is counted.
        replaced += entry->kind == Tables::kLacking || entry->kind == Tables::kLeadByte ? 1 : 0;
        // The bytes and the length in one copy; the length's byte is written over next.
        std::memcpy(next, entry, sizeof(entry->bytes) + 1);
        next += entry->length;
        ++at;
    }
    out = next;
    return at;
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
        } else {
            ++replaced;
            // No code page of two bytes a character at most holds a code point outside the
            // basic plane: a pair is one "?", as a lone half is. A mark left over from
            // composing is left out rather than written as "?".
            char32_t c = unit;
            if (IsHighSurrogate(unit) && i + 1 < length && IsLowSurrogate(units[i + 1]))
                c = CodePointOfPair(unit, units[++i]);
            if (IsCombiningMark(c) && !IsConjoiningJamo(c))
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
    if (tables_ == nullptr)
        return text.size();
    size_t replaced = 0;
    for (size_t at = 0; at < text.size();) {
        char* const out = file.Reserve(kPieceRoom);
        if (out == nullptr)
            break;
        char* next = out;
        at = BytesToUtf8(*tables_, text, at, at + std::min(kPieceBytes, text.size() - at), next,
                         replaced);
        file.Commit(static_cast<size_t>(next - out));
    }
    return replaced;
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
