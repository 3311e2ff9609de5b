#pragma once
#include <cstddef>
#include <string_view>

// Converted text as a file takes it, a chunk of a few thousand units at a time: each NUL as
// one space (counted), U+FEFF left out, and each stretch of a starter and the marks after it
// composed (normalization form C, applied only around the marks). A chunk never ends inside
// a surrogate pair, a CR LF, or a stretch short enough to be composed; a longer stretch
// (hundreds of marks on one letter) is written exactly as it stands, wherever a cut falls.
class ComposedChunks {
public:
    static constexpr size_t kChunkUnits = 4096;
    static constexpr size_t kLongestStretch = 256;
    // A chunk may run on over a stretch's marks, a pair's second half and the LF of a CR LF;
    // its composed stretches may grow it by kLongestStretch at most.
    static constexpr size_t kStagedUnits = kChunkUnits + 2 * kLongestStretch + 2;

    explicit ComposedChunks(std::wstring_view text) : text_(text) {}
    // Puts the next chunk into `staged` (room for kStagedUnits) and gives its length; false
    // when the text is done. `replaced` counts the NULs.
    bool Next(wchar_t* staged, size_t& length, size_t& replaced);

private:
    size_t ChunkEnd();

    std::wstring_view text_;
    size_t start_ = 0;
    // The chunk before ended inside a stretch too long to compose: its marks go on as they are.
    bool insideLongStretch_ = false;
};
