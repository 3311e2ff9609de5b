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

CString BuildPageBlock(const char* title, const char* path, std::string_view body,
                       bool includeFullPath)
{
    std::string_view shownTitle = TextOrEmpty(title);
    std::string_view shownPath = TextOrEmpty(path);
    std::string_view trimmedBody = TrimWhiteSpace(body);
    if (includeFullPath)
        shownTitle = TrimWhiteSpace(shownTitle);

    // One allocation of the final size: large pages are not copied again as the block grows.
    size_t length = StarLine70().View().size() + 1 + shownTitle.size() + 1 +
                    StarLine20().View().size() + 1 + trimmedBody.size() + 2;
    if (includeFullPath)
        length += StarLine20().View().size() + 1 + shownPath.size() + 1;

    CString block;
    block.Reserve(length);
    block += StarLine70();
    block += '\n';
    block += shownTitle;
    if (includeFullPath) {
        block += '\n';
        block += StarLine20();
        block += '\n';
        block += shownPath;
    }
    block += '\n';
    block += StarLine20();
    block += '\n';
    block += trimmedBody;
    block += "\n\n";
    return block;
}
