/*
 * Lays out one page as an ordered list of pieces, which WriteBlock later walks from begin() to
 * end(). Both constructors wrap the body in one BlockPiece, as bytes or as UTF-16, and pass it to
 * AddPlain or AddMarkdown, so neither layout needs a version for each kind of body. Pieces fill a
 * fixed array in the order of the output, and the star lines come from two strings shared by all
 * blocks.
 */
#include "PageBlock.h"

#include "framework/CodePageTables.h"
#include "framework/MultiByteStep.h"
#include "framework/ModuleExitList.h"
#include "framework/TextUpToNul.h"

namespace {

// Fills the caller's static pointer, so the length counts only on the first call.
const CString& StarLine(CString*& line, int length)
{
    if (line == nullptr) {
        line = NewModuleObject<CString>();
        for (int i = 0; i < length; ++i)
            *line += '*';
    }
    return *line;
}

std::string_view TextOrEmpty(const char* text)
{
    return text != nullptr ? TextUpToNul(text) : std::string_view();
}

}  // namespace

const CString& StarLine70()
{
    static CString* line = nullptr;
    return StarLine(line, 70);
}

const CString& StarLine20()
{
    static CString* line = nullptr;
    return StarLine(line, 20);
}

int MarkdownHeadingLevel(std::string_view path, UINT codePage)
{
    // Asking the system of each byte would cost more than the rest of a small page.
    const CodePageTables* tables = CodePageTablesOf(codePage);
    // Without tables the path is stepped as double-byte text, so that a trail byte equal to "\"
    // still isn't counted.
    bool doubleByte = tables == nullptr || tables->doubleByte;
    // The path "A\B\C" has two backslashes and gives level 3.
    int level = 1;
    for (size_t at = 0; at < path.size() && level < 6;
         at += doubleByte ? CharacterLengthAt(path, at, codePage) : 1)
        if (path[at] == '\\')
            ++level;
    return level;
}

PageBlock::PageBlock(const char* title, const char* path, std::string_view body,
                     bool includeFullPath, BlockForm form)
{
    BlockPiece trimmed{TrimWhiteSpace(body), {}, PageMarkup::kNone};
    if (form == BlockForm::kMarkdown)
        AddMarkdown(title, path, trimmed, includeFullPath);
    else
        AddPlain(title, path, trimmed, includeFullPath);
}

PageBlock::PageBlock(const char* title, const char* path, std::wstring_view convertedBody,
                     bool includeFullPath, BlockForm form)
{
    BlockPiece converted{{}, convertedBody, PageMarkup::kNone};
    if (form == BlockForm::kMarkdown)
        AddMarkdown(title, path, converted, includeFullPath);
    else
        AddPlain(title, path, converted, includeFullPath);
}

void PageBlock::AddPlain(const char* title, const char* path, const BlockPiece& body,
                         bool includeFullPath)
{
    std::string_view shownTitle = TextOrEmpty(title);
    if (includeFullPath)
        shownTitle = TrimWhiteSpace(shownTitle);
    Add(StarLine70().View());
    Add("\n");
    Add(shownTitle);
    if (includeFullPath) {
        Add("\n");
        Add(StarLine20().View());
        Add("\n");
        Add(TextOrEmpty(path));
    }
    Add("\n");
    Add(StarLine20().View());
    Add("\n");
    // Stored directly, as Add takes only bytes. With the full path this is the eleventh piece and
    // the line ends below are the twelfth, which fills pieces_: another Add needs a larger array.
    pieces_[count_++] = body;
    Add("\n\n");
}

void PageBlock::AddMarkdown(const char* title, const char* path, const BlockPiece& body,
                            bool includeFullPath)
{
    static constexpr std::string_view kHashes = "######";
    std::string_view pathText = TextOrEmpty(path);
    std::string_view titleText = TrimWhiteSpace(TextOrEmpty(title));
    Add(kHashes.substr(0, static_cast<size_t>(MarkdownHeadingLevel(pathText, GetACP()))));
    if (!titleText.empty()) {
        Add(" ");
        Add(titleText, PageMarkup::kHeading);
    }
    Add("\n");
    if (includeFullPath && !pathText.empty()) {
        Add("\n");
        Add(pathText, PageMarkup::kParagraphs);
    }
    if (!body.text.empty() || !body.convertedText.empty()) {
        Add("\n");
        pieces_[count_] = body;
        // The constructors set kNone, which would write the body unescaped.
        pieces_[count_++].markup = PageMarkup::kParagraphs;
    }
    // Paragraphs end their own last line, so this "\n" makes the empty line after them.
    Add("\n");
}

void PageBlock::Add(std::string_view text, PageMarkup markup)
{
    pieces_[count_++] = BlockPiece{text, {}, markup};
}
