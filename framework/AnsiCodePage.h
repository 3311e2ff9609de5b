#pragma once
#include <cstddef>
#include <cstdint>

// The system's ANSI code page holds a code point when it comes back the same, converted to the
// code page and back, not as a near match or "?". A lone surrogate is held by no code page.

// Readies UTF-16 text for conversion to the code page: counts into `notHeld` the code points it
// does not hold, and turns each such surrogate pair into one "?" rather than the code page's
// two. Returns the new length.
size_t PrepareForAnsiCodePage(wchar_t* units, size_t length, size_t& notHeld);

// For a code page of one byte per character, the usual one: the byte that each UTF-16 unit of
// the basic plane becomes (a near match or "?" where the code page lacks it) and whether it
// comes back as itself. Built on first use; null for a code page of two-byte characters.
struct AnsiByteOfUnit {
    char byte;
    bool held;
};
const AnsiByteOfUnit* SingleByteAnsiTable();

// For the same code pages: the UTF-8 of each byte, its length last, so that one 4-byte copy
// of the entry puts the bytes in place. Null for a code page of two-byte characters.
struct Utf8OfAnsiByte {
    char bytes[3];
    uint8_t length;
};
const Utf8OfAnsiByte* Utf8OfSingleByteAnsi();
