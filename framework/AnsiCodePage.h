#pragma once
#include <cstddef>

// How many characters of a NUL-terminated UTF-16 text the system's ANSI code page cannot
// hold: converted to it and back they come out different, as a near match or "?". Counted by
// code point, so a surrogate pair counts once. A null text holds none.
size_t CountCharactersAnsiCannotHold(const wchar_t* text);
