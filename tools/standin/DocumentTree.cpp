#include "DocumentTree.h"

#include "TextEncoding.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

struct Entry {
    std::wstring name;
    bool isFolder;
};

std::wstring Extension(const std::wstring& name)
{
    size_t dot = name.find_last_of(L'.');
    if (dot == std::wstring::npos)
        return std::wstring();
    std::wstring extension = name.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(), ::towlower);
    return extension;
}

std::wstring TitleOf(const Entry& entry)
{
    if (entry.isFolder)
        return entry.name;
    size_t dot = entry.name.find_last_of(L'.');
    return dot == std::wstring::npos || dot == 0 ? entry.name : entry.name.substr(0, dot);
}

std::vector<Entry> SortedEntries(const std::wstring& folder)
{
    std::vector<Entry> entries;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return entries;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        entries.push_back({name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.name.c_str(), -1,
                              b.name.c_str(), -1) == CSTR_LESS_THAN;
    });
    return entries;
}

void AddEntries(const std::wstring& folder, const std::string& parentPath,
                std::vector<DocumentPage>& pages)
{
    for (const Entry& entry : SortedEntries(folder)) {
        std::wstring full = folder + L"\\" + entry.name;
        DocumentPage page;
        page.title = HostText::AnsiFromWide(TitleOf(entry));
        page.path = parentPath.empty() ? page.title : parentPath + "\\" + page.title;
        if (!entry.isFolder) {
            page.file = full;
            std::wstring extension = Extension(entry.name);
            if (extension == L".txt") {
                page.kind = 0;
            } else if (extension == L".rtf") {
                page.kind = 2;
                page.needsConversion = true;
            } else if (extension == L".html" || extension == L".htm") {
                page.kind = 3;
                page.needsConversion = true;
            } else {
                page.kind = 1;
            }
        }
        pages.push_back(page);
        if (entry.isFolder)
            AddEntries(full, page.path, pages);
    }
}

// Owns one open file of the document.
class PageFile {
public:
    explicit PageFile(const std::wstring& path)
        : handle_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr))
    {
    }
    ~PageFile()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    // Reads the next bytes, at most `room`, into `into`; false on a failed read, true with
    // `read` 0 at the end of the file.
    bool Read(char* into, size_t room, size_t& read)
    {
        DWORD got = 0;
        if (!ReadFile(handle_, into, static_cast<DWORD>(room), &got, nullptr))
            return false;
        read = got;
        return true;
    }
    bool Rewind() { return SetFilePointer(handle_, 0, nullptr, FILE_BEGIN) == 0; }
    // The file's size in bytes, which bounds its text in the ANSI code page too; 0 if unknown.
    size_t Size() const
    {
        LARGE_INTEGER size = {};
        if (!GetFileSizeEx(handle_, &size))
            return 0;
        return static_cast<size_t>(size.QuadPart);
    }

private:
    HANDLE handle_;
};

std::string LastErrorText()
{
    return "error " + std::to_string(GetLastError());
}

// The length of the end of `bytes` that is a UTF-8 sequence cut off by the piece's end.
size_t CutSequenceLength(std::string_view bytes)
{
    size_t length = 0;
    for (size_t back = 1; back <= 4 && back <= bytes.size(); ++back) {
        unsigned char c = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((c & 0xC0) == 0x80)
            continue;
        size_t needed = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        length = needed > back ? back : 0;
        break;
    }
    return length;
}

// How a read of the file's pieces ended.
enum class ReadEnd { kWhole, kFailed, kRefused };

// Hands the file's pieces, from where it stands to its end, to `take`, read into `buffer`.
// `take` may refuse a piece, or set `left` to a count of bytes at its end that it leaves for
// the next piece (a character cut off by the piece's end): bytes left when the file ends
// refuse it.
template <class Take>
ReadEnd ReadPieces(PageFile& file, std::string& buffer, Take take)
{
    size_t carried = 0;
    for (;;) {
        size_t read = 0;
        if (!file.Read(&buffer[carried], buffer.size() - carried, read))
            return ReadEnd::kFailed;
        if (read == 0)
            return carried == 0 ? ReadEnd::kWhole : ReadEnd::kRefused;
        std::string_view piece(buffer.data(), carried + read);
        size_t left = 0;
        if (!take(piece, left))
            return ReadEnd::kRefused;
        std::memmove(&buffer[0], piece.data() + piece.size() - left, left);
        carried = left;
    }
}

// A text file read piece by piece into the ANSI code page, so that a large page costs its
// ANSI text and one piece, never a whole wide copy. Refused when the text is not UTF-8.
ReadEnd ReadUtf8Text(PageFile& file, std::string& buffer, std::wstring& wide,
                     std::string& content)
{
    bool first = true;
    return ReadPieces(file, buffer, [&](std::string_view piece, size_t& left) {
        if (first && piece.substr(0, 3) == "\xEF\xBB\xBF")
            piece.remove_prefix(3);
        first = false;
        left = CutSequenceLength(piece);
        piece.remove_suffix(left);
        return HostText::AppendAsAnsi(piece, CP_UTF8, true, wide, content);
    });
}

}  // namespace

bool WalkDocument(const std::wstring& folder, std::vector<DocumentPage>& pages)
{
    DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    AddEntries(folder, std::string(), pages);
    return true;
}

PageReader::PageReader() : buffer_(kPieceSize, '\0') {}

bool PageReader::Read(const DocumentPage& page, std::string& content, std::string& note)
{
    content.clear();
    note.clear();
    if (page.file.empty())
        return true;
    PageFile file(page.file);
    if (!file.IsOpen()) {
        note = "cannot open the file (" + LastErrorText() + ")";
        return false;
    }
    // One block of the final size: growing a large page step by step would need the old and
    // the new block at once, which a 32-bit process's address space may not hold.
    content.reserve(file.Size());
    ReadEnd end = ReadEnd::kFailed;
    if (page.kind != 0) {
        end = ReadPieces(file, buffer_, [&](std::string_view piece, size_t&) {
            content += piece;
            return true;
        });
    } else {
        end = ReadUtf8Text(file, buffer_, wide_, content);
        if (end == ReadEnd::kRefused) {
            content.clear();
            note = "not valid UTF-8: read in code page 1251";
            end = !file.Rewind() ? ReadEnd::kFailed
                                 : ReadPieces(file, buffer_, [&](std::string_view piece, size_t&) {
                                       return HostText::AppendAsAnsi(piece, 1251, false, wide_,
                                                                     content);
                                   });
        }
    }
    if (end == ReadEnd::kWhole)
        return true;
    note = "cannot read the file (" + LastErrorText() + ")";
    return false;
}
