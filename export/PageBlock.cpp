#include "PageBlock.h"

#include "framework/ModuleExitList.h"

namespace {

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
    return text != nullptr ? std::string_view(text) : std::string_view();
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

PageBlock::PageBlock(const char* title, const char* path, std::string_view body,
                     bool includeFullPath)
    : PageBlock(title, path, BlockPiece{TrimWhiteSpace(body), {}}, includeFullPath)
{
}

PageBlock::PageBlock(const char* title, const char* path, std::wstring_view convertedBody,
                     bool includeFullPath)
    : PageBlock(title, path, BlockPiece{{}, convertedBody}, includeFullPath)
{
}

PageBlock::PageBlock(const char* title, const char* path, const BlockPiece& body,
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
    pieces_[count_++] = body;
    Add("\n\n");
}

void PageBlock::Add(std::string_view text)
{
    pieces_[count_++] = BlockPiece{text, {}};
}
