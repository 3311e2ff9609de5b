#include "HostText.h"

#include <windows.h>

#include <algorithm>

namespace {

constexpr size_t kChunkBytes = 4096;

// Where the piece that starts at `start` ends: never inside a double-byte character of the
// code page, nor between the CR and the LF of a pair.
size_t PieceEnd(std::string_view text, size_t start)
{
    size_t end = start + std::min(kChunkBytes, text.size() - start);
    static const bool singleByte = [] {
        CPINFO info = {};
        return GetCPInfo(CP_ACP, &info) && info.MaxCharSize == 1;
    }();
    if (!singleByte && end < text.size()) {
        size_t at = start;
        while (at < end)
            at += IsDBCSLeadByte(static_cast<BYTE>(text[at])) ? 2 : 1;
        end = std::min(at, text.size());
    }
    if (end < text.size() && text[end - 1] == '\r' && text[end] == '\n')
        ++end;
    return end;
}

}  // namespace

void WriteHostText(CStdioFile& file, std::string_view text, FileEncoding encoding)
{
    if (encoding == FileEncoding::kAnsi) {
        file.WriteText(text);
        return;
    }
    wchar_t wide[kChunkBytes + 2];
    char utf8[3 * (kChunkBytes + 2)];
    for (size_t start = 0; start < text.size() && !file.HasError();) {
        size_t end = PieceEnd(text, start);
        int units = MultiByteToWideChar(CP_ACP, 0, text.data() + start,
                                        static_cast<int>(end - start), wide,
                                        static_cast<int>(std::size(wide)));
        int bytes = units <= 0 ? 0
                               : WideCharToMultiByte(CP_UTF8, 0, wide, units, utf8,
                                                     static_cast<int>(sizeof(utf8)), nullptr,
                                                     nullptr);
        file.WriteText(std::string_view(utf8, static_cast<size_t>(std::max(bytes, 0))));
        start = end;
    }
}
