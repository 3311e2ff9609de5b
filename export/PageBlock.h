#pragma once
#include <cstddef>
#include <string_view>

#include "framework/CString.h"

// The separator lines of a page block: 70 and 20 asterisks, built on first use and kept for
// the life of the module.
const CString& StarLine70();
const CString& StarLine20();

// One stretch of a page block: a fixed part of the format or a text of the page itself, in
// the ANSI code page, or a body the host converted, in UTF-16.
struct BlockPiece {
    std::string_view text;
    std::wstring_view convertedText;
};

// The text written for one page, with "\n" line ends: the 70-star line, the title, with the
// full path the 20-star line and the tree path, then the 20-star line, the trimmed body and
// an empty line. The title is trimmed only with the full path. Null texts count as empty.
// The pieces point into the page's own texts: a block copies nothing, however large the page.
class PageBlock {
public:
    PageBlock(const char* title, const char* path, std::string_view body, bool includeFullPath);
    // The same with a body the host converted, trimmed already (TrimConvertedText).
    PageBlock(const char* title, const char* path, std::wstring_view convertedBody,
              bool includeFullPath);

    const BlockPiece* begin() const { return pieces_; }
    const BlockPiece* end() const { return pieces_ + count_; }

private:
    PageBlock(const char* title, const char* path, const BlockPiece& body, bool includeFullPath);
    void Add(std::string_view text);

    BlockPiece pieces_[12] = {};
    size_t count_ = 0;
};
