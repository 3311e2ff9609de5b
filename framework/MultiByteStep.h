#pragma once
#include <windows.h>

#include <cstddef>
#include <string_view>

// The length in bytes of the character of this code page that starts at `at`: two for a lead
// byte with a byte after it, else one. A scan that steps by it never takes a trail byte (0x5C,
// "\", is one in code page 932) for a character of its own.
size_t CharacterLengthAt(std::string_view text, size_t at, UINT codePage);
