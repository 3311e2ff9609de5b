#pragma once
#include <cstddef>

// One named character reference of HTML5: its name without '&' and ';', the one or two code
// points it stands for (second is 0 for one), and whether HTML also reads it without its
// semicolon, as the legacy names (&amp, &nbsp, &copy) are.
struct HtmlEntity {
    const char* name;
    char32_t first;
    char32_t second;
    bool semicolonOptional;
};

// Every named reference, sorted by name as strcmp orders them (HtmlEntities.cpp, generated).
extern const HtmlEntity kHtmlEntities[];
extern const size_t kHtmlEntityCount;
extern const size_t kHtmlLegacyEntityCount;  // those whose semicolon is optional
