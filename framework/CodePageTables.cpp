#include "CodePageTables.h"

#include <cstring>

#include "Utf16.h"

namespace {

using Tables = CodePageTables;
constexpr int kUnits = 0x10000;

// Every unit of the basic plane through the code page and back. A surrogate has no bytes of
// its own: a half alone, or a pair, which no such code page holds, is written as "?".
bool BuildUnits(Tables& tables)
{
    std::vector<Tables::Bytes> all(kUnits);
    for (int u = 0; u < kUnits; ++u) {
        wchar_t unit = static_cast<wchar_t>(u), back[2] = {};
        char bytes[4] = {'?'};
        int length = IsSurrogate(u) ? 1
                                    : WideCharToMultiByte(tables.codePage, 0, &unit, 1, bytes,
                                                          sizeof(bytes), nullptr, nullptr);
        if (length < 1 || length > 2)
            return false;
        bool held = MultiByteToWideChar(tables.codePage, 0, bytes, length, back, 2) == 1 &&
                    back[0] == unit;
        Tables::Kind kind =
            u == L'\n' ? Tables::kLineFeed : held ? Tables::kPlain : Tables::kLacking;
        all[u] = {{bytes[0], bytes[1]}, static_cast<uint8_t>(length), kind};
    }
    // Blocks that map alike are kept once.
    size_t blockOf[256];
    for (int block = 0; block < 256; ++block) {
        const Tables::Bytes* first = &all[block * 256];
        size_t found = 0, blocks = tables.unitBlocks.size() / 256;
        while (found < blocks &&
               std::memcmp(&tables.unitBlocks[found * 256], first, 256 * sizeof(*first)) != 0)
            ++found;
        if (found == blocks)
            tables.unitBlocks.insert(tables.unitBlocks.end(), first, first + 256);
        blockOf[block] = found;
    }
    // The vector has stopped growing: its blocks stay where they are.
    for (int block = 0; block < 256; ++block)
        tables.blockOfUnits[block] = &tables.unitBlocks[blockOf[block] * 256];
    return true;
}

// The UTF-8 of `count` bytes of the code page that make one character, or of the system's own
// choice where they make none (then kLacking). `kind` is what they are when they make one.
Tables::Utf8 Utf8Of(UINT page, const char* bytes, int count, Tables::Kind kind)
{
    wchar_t units[4] = {};
    int length = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes, count, units, 4);
    if (length == 0) {
        length = MultiByteToWideChar(page, 0, bytes, count, units, 4);
        kind = Tables::kLacking;
    }
    // Both conversions give 0 when they fail, never a negative length (-1 would be read as a
    // text up to its NUL): no units give no bytes.
    Tables::Utf8 utf8 = {{}, 0, kind};
    utf8.length = static_cast<uint8_t>(WideCharToMultiByte(
        CP_UTF8, 0, units, length, utf8.bytes, sizeof(utf8.bytes), nullptr, nullptr));
    return utf8;
}

void BuildBytes(Tables& tables)
{
    UINT page = tables.codePage;
    for (int b = 0; b < 256; ++b) {
        char byte = static_cast<char>(b);
        tables.utf8OfByte[b] =
            Utf8Of(page, &byte, 1, b == '\n' ? Tables::kLineFeed : Tables::kPlain);
        if (!tables.doubleByte || !IsDBCSLeadByteEx(page, static_cast<BYTE>(b)))
            continue;
        // The lead alone, at a text's end or before a byte that is no trail byte.
        tables.utf8OfByte[b].kind = Tables::kLeadByte;
        tables.blockOfLead[b] = static_cast<uint8_t>(tables.utf8OfLeadAndTrail.size() / 256);
        for (int trail = 0; trail < 256; ++trail) {
            char two[2] = {byte, static_cast<char>(trail)};
            wchar_t units[4];
            // A byte that is no trail byte leaves the lead a character of its own; none of
            // the control characters and digits below 0x40 is a trail byte.
            bool pair = trail >= 0x40 && MultiByteToWideChar(page, 0, two, 2, units, 4) == 1;
            tables.utf8OfLeadAndTrail.push_back(
                pair ? Utf8Of(page, two, 2, Tables::kPlain) : Tables::Utf8{{}, 0, Tables::kLeadByte});
        }
    }
}

}  // namespace

const Tables::Utf8OfTwo* Tables::Utf8OfByteTwos() const
{
    if (utf8OfTwo == nullptr && !doubleByte) {
        // Value-initialised: every byte past an entry's length is zero.
        utf8OfTwo = std::make_unique<Utf8OfTwo[]>(kUnits);
        for (unsigned two = 0; two < kUnits; ++two) {
            const Utf8& first = utf8OfByte[two & 0xFF];
            const Utf8& second = utf8OfByte[two >> 8];
            Utf8OfTwo& entry = utf8OfTwo[two];
            // An LF second has its CR in the entry, unless the first byte is that CR.
            size_t cr = second.kind == kLineFeed && (two & 0xFF) != '\r' ? 1 : 0;
            std::memcpy(entry.bytes, first.bytes, first.length);
            std::memcpy(entry.bytes + first.length, "\r", cr);
            std::memcpy(entry.bytes + first.length + cr, second.bytes, second.length);
            bool plain =
                first.kind == kPlain && (second.kind == kPlain || second.kind == kLineFeed);
            entry.length = plain ? static_cast<uint8_t>(first.length + cr + second.length)
                                 : kByteByByte;
        }
    }
    return utf8OfTwo.get();
}

const CodePageTables* CodePageTablesOf(UINT codePage)
{
    // A process uses its one code page; tests ask for a dozen.
    static std::vector<std::unique_ptr<Tables>> known;
    for (const auto& tables : known) {
        if (tables->codePage == codePage)
            return tables.get();
    }
    CPINFO info = {};
    if (!GetCPInfo(codePage, &info) || info.MaxCharSize > 2)
        return nullptr;
    auto tables = std::make_unique<Tables>();
    tables->codePage = codePage;
    tables->doubleByte = info.MaxCharSize == 2;
    if (!BuildUnits(*tables))
        return nullptr;
    BuildBytes(*tables);
    known.push_back(std::move(tables));
    return known.back().get();
}
