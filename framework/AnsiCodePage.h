#pragma once
#include <cstddef>

// Whether the system's ANSI code page holds one code point, given as one UTF-16 unit or a
// surrogate pair: converted to the code page and back it comes out the same, not as a near
// match or "?". A lone surrogate is held by no code page.
bool AnsiCodePageHolds(const wchar_t* units, int count);

// Readies UTF-16 text for conversion to the code page: counts into `notHeld` the code points it
// does not hold, and turns each such surrogate pair into one "?" rather than the code page's
// two. Returns the new length.
size_t PrepareForAnsiCodePage(wchar_t* units, size_t length, size_t& notHeld);
