#pragma once
#include <cstddef>

// One label of the WHATWG Encoding Standard's table: the name a page may declare, in lower
// case, the encoding it names, and the Windows code page that reads that encoding (0 for one
// Windows has no code page for).
struct EncodingLabel {
    const char* label;
    const char* encoding;
    unsigned codePage;
};

// Every label, sorted by label as strcmp orders them (EncodingLabels.cpp, generated).
extern const EncodingLabel kEncodingLabels[];
extern const size_t kEncodingLabelCount;
