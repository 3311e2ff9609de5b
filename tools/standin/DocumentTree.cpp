#include "DocumentTree.h"

#include "TextEncoding.h"

#include <windows.h>

#include <algorithm>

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
    // Reads the next piece into `piece`; false on a failed read, true with an empty piece at
    // the end of the file.
    bool Read(std::string& piece)
    {
        piece.resize(kPieceSize);
        DWORD read = 0;
        if (!ReadFile(handle_, &piece[0], kPieceSize, &read, nullptr))
            return false;
        piece.resize(read);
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
    static constexpr DWORD kPieceSize = 1024 * 1024;
    HANDLE handle_;
};

std::string LastErrorText()
{
    return "error " + std::to_string(GetLastError());
}

// The length of the end of `bytes` that is a UTF-8 sequence cut off by the piece's end.
size_t CutSequenceLength(const std::string& bytes)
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

// Hands the file's pieces, from where it stands to its end, to `take`, which may refuse one.
template <class Take>
ReadEnd ReadPieces(PageFile& file, Take take)
{
    std::string piece;
    for (;;) {
        if (!file.Read(piece))
            return ReadEnd::kFailed;
        if (piece.empty())
            return ReadEnd::kWhole;
        if (!take(piece))
            return ReadEnd::kRefused;
    }
}

// A text file read piece by piece into the ANSI code page, so that a large page costs its
// ANSI text and one piece, never a whole wide copy. Refused when the text is not UTF-8.
ReadEnd ReadUtf8Text(PageFile& file, std::string& content)
{
    std::string carried;  // a character cut off by the end of the last piece
    bool first = true;
    ReadEnd end = ReadPieces(file, [&](std::string& piece) {
        piece.insert(0, carried);
        if (first && piece.compare(0, 3, "\xEF\xBB\xBF") == 0)
            piece.erase(0, 3);
        first = false;
        size_t cut = CutSequenceLength(piece);
        carried = piece.substr(piece.size() - cut);
        piece.resize(piece.size() - cut);
        std::wstring wide;
        if (!HostText::WideFromUtf8Strict(piece, wide))
            return false;
        content += HostText::AnsiFromWide(wide);
        return true;
    });
    return end == ReadEnd::kWhole && !carried.empty() ? ReadEnd::kRefused : end;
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

bool ReadPageContent(const DocumentPage& page, std::string& content, std::string& note)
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
        end = ReadPieces(file, [&](const std::string& piece) {
            content += piece;
            return true;
        });
    } else {
        end = ReadUtf8Text(file, content);
        if (end == ReadEnd::kRefused) {
            content.clear();
            note = "not valid UTF-8: read in code page 1251";
            end = !file.Rewind() ? ReadEnd::kFailed
                                 : ReadPieces(file, [&](const std::string& piece) {
                                       content += HostText::AnsiFromWide(
                                           HostText::WideFromCodePage(piece, 1251));
                                       return true;
                                   });
        }
    }
    if (end == ReadEnd::kWhole)
        return true;
    note = "cannot read the file (" + LastErrorText() + ")";
    return false;
}
