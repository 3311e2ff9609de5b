#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

// What the text encoder looks up for one code page of one or two bytes per character, built
// from the system's own conversions the first time the code page is asked for and kept for
// the life of the module. The module runs on one thread; so does the first use of each table.
struct CodePageTables {
    // How a unit, a byte or a pair of bytes is written when it is not plain: it may be a line
    // end, a character the other side lacks (a half of a surrogate pair among them), or a lead
    // byte.
    enum Kind : uint8_t { kPlain, kLineFeed, kLacking, kLeadByte };

    // What one character becomes: its bytes, how many of them count, and its kind.
    template <size_t kMaxBytes>
    struct Encoded {
        char bytes[kMaxBytes];
        uint8_t length;
        Kind kind;
    };
    // A UTF-16 unit of the basic plane in the code page: its one or two bytes, a near match
    // or "?" where the code page lacks it.
    using Bytes = Encoded<2>;
    // A byte of the code page, or a lead byte with one trail byte, in UTF-8 (U+FFFD or the
    // system's own choice where the code page has no character for it).
    using Utf8 = Encoded<3>;
    // Two bytes of a code page of one byte per character at once, its length last, so that
    // one copy of the entry puts the bytes in place; an LF second comes with the CR it needs.
    // A pair with an LF first (its CR depends on the byte before) or a byte the code page
    // lacks has the length kByteByByte: it is taken a byte at a time.
    struct Utf8OfTwo {
        char bytes[7];
        uint8_t length;
    };
    static constexpr uint8_t kByteByByte = 0xFF;

    UINT codePage = 0;
    bool doubleByte = false;

    // Units share blocks of 256: most blocks of the basic plane map alike.
    const Bytes& OfUnit(wchar_t unit) const { return blockOfUnits[unit >> 8][unit & 0xFF]; }
    const Bytes* blockOfUnits[256] = {};
    std::vector<Bytes> unitBlocks;

    Utf8 utf8OfByte[256] = {};
    // For each lead byte, the 256 entries of its trail bytes; a trail byte that makes no
    // character with the lead is kLeadByte: the lead is written alone, the trail byte next.
    uint8_t blockOfLead[256] = {};
    std::vector<Utf8> utf8OfLeadAndTrail;

    // Built when it is first needed, for a code page of one byte per character only.
    const Utf8OfTwo* Utf8OfByteTwos() const;
    mutable std::unique_ptr<Utf8OfTwo[]> utf8OfTwo;
};

// The tables of a code page, or null when the system does not have it or it takes more than
// two bytes for a character.
const CodePageTables* CodePageTablesOf(UINT codePage);
