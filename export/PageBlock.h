#pragma once
#include <windows.h>

#include <cstddef>
#include <string_view>

#include "BlockForm.h"
#include "framework/CString.h"

// The separator lines of a page block: 70 and 20 asterisks, built on first use and kept for
// the life of the module.
const CString& StarLine70();
const CString& StarLine20();

// How a text of the page is written in the Markdown form: as it is (the plain form), as the
// text of a heading, or as paragraphs (MarkdownEscape.h).
enum class PageMarkup { kNone, kHeading, kParagraphs };

// One stretch of a page block: a fixed part of the format or a text of the page itself, in
// the ANSI code page, or a body the host converted, in UTF-16.
struct BlockPiece {
    std::string_view text;
    std::wstring_view convertedText;
    PageMarkup markup;
};

// The level of a page's Markdown heading: 1 at the top of the tree and one more for each "\"
// of its path (never a trail byte of the code page), at most 6.
int MarkdownHeadingLevel(std::string_view path, UINT codePage);

// The text written for one page, with "\n" line ends. Plain: the 70-star line, the title,
// with the full path the 20-star line and the tree path, then the 20-star line, the trimmed
// body and an empty line; the title is trimmed only with the full path. Markdown: a heading
// of the trimmed title at the page's level, with the full path a paragraph of the path, then
// the trimmed body's paragraphs, each part followed by an empty line. Null texts count as
// empty. The pieces point into the page's own texts: a block copies nothing, however large the
// page.
class PageBlock {
public:
    PageBlock(const char* title, const char* path, std::string_view body, bool includeFullPath,
              BlockForm form = BlockForm::kPlain);
    // The same with a body the host converted, trimmed already (TrimConvertedText).
    PageBlock(const char* title, const char* path, std::wstring_view convertedBody,
              bool includeFullPath, BlockForm form = BlockForm::kPlain);

    const BlockPiece* begin() const { return pieces_; }
    const BlockPiece* end() const { return pieces_ + count_; }

private:
    void AddPlain(const char* title, const char* path, const BlockPiece& body,
                  bool includeFullPath);
    void AddMarkdown(const char* title, const char* path, const BlockPiece& body,
                     bool includeFullPath);
    void Add(std::string_view text, PageMarkup markup = PageMarkup::kNone);

    BlockPiece pieces_[12] = {};
    size_t count_ = 0;
};
