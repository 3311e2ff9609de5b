#include "ExportedPages.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <string_view>

#include "FileHandle.h"
#include "TextEncoding.h"

namespace {

// Longer than any title (a name has at most 255 UTF-16 units, 765 bytes of UTF-8): of a longer
// line, a page's body, only this much is kept, so that a page of one long line costs nothing.
constexpr size_t kLongestLine = 1024;

// The file's lines, read piece by piece so that a large file costs one piece, handed to
// `take` without their CR LF; of a line longer than kLongestLine, its first kLongestLine + 1
// bytes. False when the file cannot be read or is not on a disk.
template <class Take>
bool ReadLines(const std::wstring& path, Take take)
{
    FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    bool read = file.IsOpen() && GetFileType(file.Get()) == FILE_TYPE_DISK;
    std::string piece(1024 * 1024, '\0');
    std::string line;
    DWORD got = 0;
    while (read && (read = ReadFile(file.Get(), &piece[0], static_cast<DWORD>(piece.size()), &got,
                                    nullptr) != FALSE) &&
           got > 0) {
        std::string_view bytes(piece.data(), got);
        auto keep = [&line](std::string_view part) {
            if (line.size() <= kLongestLine)
                line.append(part.substr(0, kLongestLine + 1 - line.size()));
        };
        for (size_t end = bytes.find('\n'); end != std::string_view::npos;
             end = bytes.find('\n')) {
            keep(bytes.substr(0, end));
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            take(line);
            line.clear();
            bytes.remove_prefix(end + 1);
        }
        keep(bytes);
    }
    if (read && !line.empty())
        take(line);
    return read;
}

// A title as the block shows it: the plug-in trims the white space at a title's ends.
std::string Trimmed(std::string_view title)
{
    size_t start = title.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return std::string();
    return std::string(title.substr(start, title.find_last_not_of(" \t") - start + 1));
}

}  // namespace

bool CountExportedPages(const std::wstring& outputFile, const std::vector<DocumentPage>& pages,
                        const std::vector<size_t>& handed, ExportedPages& exported)
{
    // Where each title stands among the handed pages, in order; the titles as a UTF-8 file
    // (which starts with its byte order mark) holds them are looked up as well.
    std::map<std::string, std::vector<size_t>> ansiTitles, utf8Titles;
    for (size_t order = 0; order < handed.size(); ++order) {
        std::string title = Trimmed(pages[handed[order]].title);
        ansiTitles[title].push_back(order);
        utf8Titles[HostText::Utf8FromAnsi(title)].push_back(order);
    }
    const std::string kStars(70, '*');
    const std::string kByteOrderMark = "\xEF\xBB\xBF";
    bool first = true, utf8 = false, afterEmpty = true, titleNext = false;
    size_t next = 0;  // the first handed page that no block has matched yet
    ExportedPages counted;
    bool read = ReadLines(outputFile, [&](std::string& line) {
        if (first && line.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0) {
            utf8 = true;
            line.erase(0, kByteOrderMark.size());
        }
        first = false;
        if (titleNext) {
            titleNext = false;
            const auto& titles = utf8 ? utf8Titles : ansiTitles;
            auto found = titles.find(Trimmed(line));
            if (found != titles.end()) {
                auto order = std::lower_bound(found->second.begin(), found->second.end(), next);
                if (order != found->second.end()) {
                    ++counted.byKind[pages[handed[*order]].kind];
                    next = *order + 1;
                }
            }
        } else {
            titleNext = afterEmpty && line == kStars;
        }
        afterEmpty = line.empty();
    });
    if (read)
        exported = counted;
    return read;
}
