#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>

// A host's text up to its NUL, found four bytes a step (the C runtime's strlen goes one byte a
// step). Past the first bytes every read is of an aligned word, which never reaches beyond
// the page that holds the NUL, so that a text ending at its memory's end is read safely.
inline std::string_view TextUpToNul(const char* text)
{
    const char* at = text;
    while (reinterpret_cast<uintptr_t>(at) % 4 != 0 && *at != '\0')
        ++at;
    // A word is read only from an aligned place: a walk that stopped early is on the NUL.
    if (*at != '\0') {
        for (uint32_t word;; at += 4) {
            std::memcpy(&word, at, 4);
            if (((word - 0x01010101u) & ~word & 0x80808080u) != 0)
                break;
        }
    }
    while (*at != '\0')
        ++at;
    return std::string_view(text, static_cast<size_t>(at - text));
}
