#pragma once
#include <cstddef>

// One named character reference of HTML5: its name without '&' and ';', and the one or two
// code points it stands for (second is 0 for one).
struct HtmlEntity {
    const char* name;
    char32_t first;
    char32_t second;
};

// Every named reference, sorted by name as strcmp orders them (HtmlEntities.cpp, generated).
extern const HtmlEntity kHtmlEntities[];
extern const size_t kHtmlEntityCount;
