#pragma once

// Whether the system's ANSI code page holds one code point, given as one UTF-16 unit or a
// surrogate pair: converted to the code page and back it comes out the same, not as a near
// match or "?". A lone surrogate is held by no code page.
bool AnsiCodePageHolds(const wchar_t* units, int count);
