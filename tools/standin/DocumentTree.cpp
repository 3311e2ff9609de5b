#include "DocumentTree.h"

#include "FileHandle.h"
#include "HtmlToText.h"
#include "RtfToText.h"
#include "RunAtOnce.h"
#include "SystemErrorText.h"
#include "TextEncoding.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace {

struct Entry {
    std::wstring name;
    bool isFolder;
    uint64_t size;
    FILETIME written;
};

// What a file or folder is, whatever name or link reaches it: a link to a folder has the
// folder's identity.
struct FileIdentity {
    DWORD volume = 0;
    uint64_t index = 0;
    bool operator==(const FileIdentity& other) const
    {
        return volume == other.volume && index == other.index;
    }
};

// False, with `identity` unchanged, when the path cannot be opened. Opening for no access
// asks nothing of the file's sharing, so a file another program holds has an identity too.
bool IdentityOf(const std::wstring& path, FileIdentity& identity)
{
    FileHandle handle(CreateFileW(path.c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information = {};
    bool known = handle.IsOpen() && GetFileInformationByHandle(handle.Get(), &information);
    if (known)
        identity = {information.dwVolumeSerialNumber,
                    (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
    return known;
}

// A folder's identity, opened by its path with a separator at the end: without it, the system
// drops the spaces that end the last name ("notes  " would open "notes").
bool FolderIdentityOf(const std::wstring& folder, FileIdentity& identity)
{
    return IdentityOf(!folder.empty() && folder.back() == L'\\' ? folder : folder + L"\\",
                      identity);
}

// The file the walk leaves out, known by its identity. Only an entry of its size and time of
// writing can be it, so only such an entry is opened to compare.
class LeftOutFile {
public:
    explicit LeftOutFile(const std::wstring& path)
    {
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        exists_ = !path.empty() &&
                  GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
                  !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                  IdentityOf(path, identity_);
        size_ = (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
        written_ = data.ftLastWriteTime;
    }

    bool Is(const Entry& entry, const std::wstring& path) const
    {
        FileIdentity identity;
        return exists_ && !entry.isFolder && entry.size == size_ &&
               CompareFileTime(&entry.written, &written_) == 0 && IdentityOf(path, identity) &&
               identity == identity_;
    }

private:
    bool exists_ = false;
    FileIdentity identity_;
    uint64_t size_ = 0;
    FILETIME written_ = {};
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

// A name in normalization form C: a letter and its combining marks become the one character
// the code page may hold (the system composes; a name it cannot compose stays as it is).
std::wstring Composed(const std::wstring& name)
{
    if (name.empty())
        return name;
    int size = NormalizeString(NormalizationC, name.c_str(), static_cast<int>(name.size()),
                               nullptr, 0);
    if (size <= 0)
        return name;
    std::wstring composed(static_cast<size_t>(size), L'\0');
    size = NormalizeString(NormalizationC, name.c_str(), static_cast<int>(name.size()),
                           &composed[0], size);
    if (size <= 0)
        return name;
    composed.resize(static_cast<size_t>(size));
    return composed;
}

// A character outside the basic plane is one character of the name: written as one "?", as it
// is counted once among the characters the code page lacks.
std::wstring OneMarkForEachSurrogatePair(std::wstring name)
{
    for (size_t at = 0; at + 1 < name.size(); ++at) {
        if (IS_HIGH_SURROGATE(name[at]) && IS_LOW_SURROGATE(name[at + 1]))
            name.replace(at, 2, 1, L'?');
    }
    return name;
}

std::string LastErrorText()
{
    return SystemErrorText(GetLastError());
}

// The folder's entries sorted by name; false, with the system's error, when it cannot be
// listed (a folder always holds "." and "..", so an empty one is listed).
bool SortedEntries(const std::wstring& folder, std::vector<Entry>& entries)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        entries.push_back({name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                           (uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow,
                           found.ftLastWriteTime});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.name.c_str(), -1,
                              b.name.c_str(), -1) == CSTR_LESS_THAN;
    });
    return true;
}

// Walks the tree below one folder. `above` holds the identities of the folders on the way
// down to it, the document's own first.
class DocumentWalk {
public:
    DocumentWalk(const FileIdentity& document, const std::wstring& leftOut,
                 std::vector<DocumentPage>& pages)
        : leftOut_(leftOut), pages_(pages), above_{document}
    {
    }

    void AddEntries(const std::vector<Entry>& entries, const std::wstring& folder,
                    const std::string& parentPath)
    {
        for (const Entry& entry : entries) {
            std::wstring full = folder + L"\\" + entry.name;
            if (leftOut_.Is(entry, full))
                continue;
            DocumentPage page = PageOf(entry, full, parentPath);
            std::vector<Entry> children;
            FileIdentity identity;
            bool walkChildren = entry.isFolder && ChildrenOf(full, page, children, identity);
            pages_.push_back(page);
            if (walkChildren) {
                above_.push_back(identity);
                AddEntries(children, full, page.path);
                above_.pop_back();
            }
        }
    }

private:
    // Lists a folder page's entries; false, with why in the page, when they are not walked.
    bool ChildrenOf(const std::wstring& folder, DocumentPage& page, std::vector<Entry>& children,
                    FileIdentity& identity) const
    {
        if (!SortedEntries(folder, children)) {
            page.unreadable = "cannot list the folder: " + LastErrorText();
            return false;
        }
        if (!FolderIdentityOf(folder, identity)) {
            page.unreadable = "cannot open the folder: " + LastErrorText();
            return false;
        }
        if (std::find(above_.begin(), above_.end(), identity) != above_.end()) {
            page.note = "a link to a folder it is in: not followed, so that the walk ends";
            return false;
        }
        return true;
    }

    DocumentPage PageOf(const Entry& entry, const std::wstring& full,
                        const std::string& parentPath) const
    {
        DocumentPage page;
        std::wstring title = Composed(TitleOf(entry));
        page.titleCharactersReplaced = HostText::CountCharactersAnsiLacks(title);
        page.title = HostText::AnsiFromWide(OneMarkForEachSurrogatePair(title));
        page.path = parentPath.empty() ? page.title : parentPath + "\\" + page.title;
        if (entry.isFolder)
            return page;
        std::wstring extension = Extension(entry.name);
        if (extension == L".txt") {
            page.kind = kTextPage;
        } else if (extension == L".rtf") {
            page.kind = kFormattedTextPage;
            page.needsConversion = true;
        } else if (extension == L".html" || extension == L".htm") {
            page.kind = kWebPage;
            page.needsConversion = true;
        } else {
            page.kind = kOtherPage;
            return page;
        }
        page.file = full;
        page.size = entry.size;
        return page;
    }

    LeftOutFile leftOut_;
    std::vector<DocumentPage>& pages_;
    std::vector<FileIdentity> above_;
};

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
    // What the name opened, when it is no file on a disk; empty for a file.
    std::string NotAFile() const
    {
        switch (GetFileType(handle_)) {
        case FILE_TYPE_DISK:
            return std::string();
        case FILE_TYPE_PIPE:
            return "a pipe, not a file";
        case FILE_TYPE_CHAR:
            return "a device, not a file";
        default:
            return "not a file";
        }
    }
    // Reads the next bytes, at most `room`, into `into`; false on a failed read, true with
    // `read` 0 at the end of the file or of its window.
    bool Read(char* into, size_t room, size_t& read)
    {
        DWORD got = 0;
        if (room > windowLeft_)
            room = static_cast<size_t>(windowLeft_);
        if (room > 0 && !ReadFile(handle_, into, static_cast<DWORD>(room), &got, nullptr))
            return false;
        read = got;
        windowLeft_ -= got;
        return true;
    }
    // Back to the start of the whole file.
    bool Rewind()
    {
        windowLeft_ = kNoWindow;
        return SetFilePointer(handle_, 0, nullptr, FILE_BEGIN) == 0;
    }
    // The file from `start` on, `length` bytes of it (kNoWindow: to its end), read as if they
    // were the whole file.
    bool SetWindow(uint64_t start, uint64_t length)
    {
        LARGE_INTEGER to = {};
        to.QuadPart = static_cast<LONGLONG>(start);
        windowLeft_ = length;
        return SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN) != FALSE;
    }
    // Whether the window's bytes were all read: a file that shrank has fewer.
    bool WindowReadWhole() const { return windowLeft_ == 0; }
    static constexpr uint64_t kNoWindow = UINT64_MAX;
    // The file's size in bytes, which bounds its text in the ANSI code page too; 0 if unknown.
    uint64_t Size() const
    {
        LARGE_INTEGER size = {};
        if (!GetFileSizeEx(handle_, &size))
            return 0;
        return static_cast<uint64_t>(size.QuadPart);
    }

private:
    HANDLE handle_;
    uint64_t windowLeft_ = kNoWindow;  // the bytes of the window not read yet
};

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
enum class ReadEnd { kWhole, kFailed, kRefused, kNeedsWideText };

// Hands the file's pieces, from where it stands to its end, to `take`, read into `buffer`.
// `take` may refuse a piece, or set `left` to a count of bytes at its end that it leaves for
// the next piece (a character cut off by the piece's end); the bytes left when the file ends
// are handed once more with `atEnd` set, and refuse it if they are left again.
template <class Take>
ReadEnd ReadPieces(PageFile& file, std::string& buffer, Take take)
{
    size_t carried = 0;
    for (;;) {
        size_t read = 0;
        if (!file.Read(&buffer[carried], buffer.size() - carried, read))
            return ReadEnd::kFailed;
        bool atEnd = read == 0;
        if (atEnd && carried == 0)
            return ReadEnd::kWhole;
        std::string_view piece(buffer.data(), carried + read);
        size_t left = 0;
        if (!take(piece, atEnd, left) || (atEnd && left != 0))
            return ReadEnd::kRefused;
        if (atEnd)
            return ReadEnd::kWhole;
        std::memmove(&buffer[0], piece.data() + piece.size() - left, left);
        carried = left;
    }
}

// A text file read piece by piece into the ANSI code page, so that a large page costs its
// ANSI text and one piece, never a whole wide copy. A byte order mark is dropped when the
// reading starts at the file's start (`atStart`). Refused when the text is not UTF-8; it needs
// its wide text when it holds a NUL or a character the code page lacks.
ReadEnd ReadUtf8Text(PageFile& file, bool atStart, std::string& buffer, std::wstring& wide,
                     std::string& content)
{
    bool first = atStart;
    bool held = true;
    ReadEnd end = ReadPieces(file, buffer, [&](std::string_view piece, bool, size_t& left) {
        if (first && piece.substr(0, 3) == "\xEF\xBB\xBF")
            piece.remove_prefix(3);
        first = false;
        left = CutSequenceLength(piece);
        piece.remove_suffix(left);
        held = held && piece.find('\0') == std::string_view::npos;
        return held && HostText::AppendAsAnsi(piece, CP_UTF8, true, wide, content, held) && held;
    });
    return held ? end : ReadEnd::kNeedsWideText;
}

// The smallest piece a large UTF-8 text, web or formatted page is cut into: a thread's start
// costs about what decoding a few hundred KB does. Each piece's reader of a text page reads
// kPieceReadSize at a time and holds about three times that in buffers beside its text.
constexpr uint64_t kSmallestPiece = 4 * 1024 * 1024;
constexpr size_t kMostPieces = 8;
constexpr size_t kPieceReadSize = 256 * 1024;

// How many pieces a UTF-8 text, web or formatted page of `size` bytes is read in at once: one
// for each processor the process may run on, each at least kSmallestPiece, at most kMostPieces.
size_t PiecesFor(uint64_t size)
{
    uint64_t bySize = size / kSmallestPiece;
    if (bySize < 2)
        return 1;  // and the system is not asked
    DWORD_PTR process = 0, system = 0;
    size_t processors = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
        for (; process != 0; process &= process - 1)
            ++processors;
    }
    return static_cast<size_t>(std::min<uint64_t>({processors, bySize, kMostPieces}));
}

// Where a piece that should start near `at` starts: at the first byte from there that starts
// a UTF-8 character (a valid text's character has at most three bytes after its first).
bool CharacterStartNear(PageFile& file, uint64_t at, uint64_t& start)
{
    char bytes[4] = {};
    size_t read = 0;
    if (!file.SetWindow(at, sizeof(bytes)) || !file.Read(bytes, sizeof(bytes), read))
        return false;
    size_t skipped = 0;
    while (skipped + 1 < read && (static_cast<unsigned char>(bytes[skipped]) & 0xC0) == 0x80)
        ++skipped;
    start = at + skipped;
    return true;
}

// Reads the piece of the UTF-8 text file `path` from `start`, `length` bytes of it
// (PageFile::kNoWindow: to the file's end), into `text`, made room for at first: a UTF-8 text
// never takes more bytes in the ANSI code page, single- or double-byte, than it has. True when
// read whole, every character held by the ANSI code page and no NUL. Throws std::bad_alloc
// when memory is short.
bool ReadUtf8Piece(const std::wstring& path, uint64_t start, uint64_t length, uint64_t room,
                   std::string& text)
{
    PageFile file(path);
    std::string buffer(kPieceReadSize, '\0');
    std::wstring wide;
    text.reserve(static_cast<size_t>(room));
    if (!file.IsOpen() || !file.SetWindow(start, length))
        return false;
    return ReadUtf8Text(file, start == 0, buffer, wide, text) == ReadEnd::kWhole &&
           (length == PageFile::kNoWindow || file.WindowReadWhole());
}

// A UTF-8 text page of `size` bytes read into `ansi` in `pieces` pieces at once, each on a
// thread of its own, each cut before a byte that starts a character: the same text as one
// reading of the whole file gives. The pieces' texts are appended in order, each freed once
// appended, so that the page costs its text and about one piece more. False, with `ansi` empty,
// when a piece could not be read whole or its text needs more than the ANSI code page (a NUL,
// a character it lacks, bytes that are no UTF-8), or the file is no longer of that size: the
// page is then read as one. Throws std::bad_alloc when memory is short.
bool ReadUtf8TextInPieces(PageFile& file, const std::wstring& path, uint64_t size,
                          size_t pieces, std::string& ansi)
{
    std::vector<uint64_t> starts(pieces + 1, size);
    starts[0] = 0;
    for (size_t at = 1; at < pieces; ++at) {
        if (!CharacterStartNear(file, size / pieces * at, starts[at]))
            return false;
    }
    std::vector<std::string> texts(pieces);
    // One flag a piece, each written by its own thread alone.
    std::unique_ptr<bool[]> whole(new bool[pieces]());
    RunAtOnce(pieces, [&](size_t at) {
        bool last = at + 1 == pieces;
        whole[at] = ReadUtf8Piece(path, starts[at],
                                  last ? PageFile::kNoWindow : starts[at + 1] - starts[at],
                                  starts[at + 1] - starts[at], texts[at]);
    });
    bool allWhole =
        std::all_of(whole.get(), whole.get() + pieces, [](bool piece) { return piece; });
    ansi.clear();
    for (size_t at = 0; allWhole && at < pieces; ++at) {
        ansi += texts[at];
        std::string().swap(texts[at]);
    }
    return allWhole;
}

// A code page 1251 text file read piece by piece into the ANSI code page; it needs its wide
// text when it holds a NUL or a character the code page lacks.
ReadEnd Read1251Text(PageFile& file, std::string& buffer, std::wstring& wide,
                     std::string& content)
{
    bool held = true;
    ReadEnd end = ReadPieces(file, buffer, [&](std::string_view piece, bool, size_t&) {
        held = held && piece.find('\0') == std::string_view::npos;
        return held && HostText::AppendAsAnsi(piece, 1251, false, wide, content, held) && held;
    });
    return held ? end : ReadEnd::kNeedsWideText;
}

ReadEnd ReadBytes(PageFile& file, std::string& buffer, std::string& content)
{
    return ReadPieces(file, buffer, [&](std::string_view piece, bool, size_t&) {
        content += piece;
        return true;
    });
}

// Old Mac line ends: a CR that no LF follows is a line end too.
void ReadLoneCarriageReturnsAsLineEnds(std::string& text)
{
    for (size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at + 1)) {
        if (at + 1 == text.size() || text[at + 1] != '\n')
            text[at] = '\n';
    }
}

void ReadLoneCarriageReturnsAsLineEnds(wchar_t* text, size_t length)
{
    for (size_t at = 0; at < length; ++at) {
        if (text[at] == L'\r' && (at + 1 == length || text[at + 1] != L'\n'))
            text[at] = L'\n';
    }
}

// How the bytes of a text page become UTF-16 piece by piece, where ReadWideText calls it:
// `decode(piece, atEnd, out, units)` writes the piece's text at `out + units` (counts it only
// when `out` is null), adds its length to `units`, and returns the bytes it read, leaving a
// character cut off by the piece's end for the next one unless `atEnd`.
struct Utf8Decoder {
    HostText::Utf8Tally tally;
    bool first = true;
    size_t operator()(std::string_view piece, bool atEnd, wchar_t* out, size_t& units)
    {
        size_t mark = first && piece.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
        first = false;
        return mark + HostText::ReadUtf8Replacing(piece.substr(mark), atEnd, out, units, tally);
    }
};

struct Utf16Decoder {
    bool first = true;
    size_t operator()(std::string_view piece, bool atEnd, wchar_t* out, size_t& units)
    {
        size_t at = 0;
        if (first) {
            littleEndian = piece[0] == '\xFF';
            at = 2;  // past the byte order mark
        }
        first = false;
        for (; at + 1 < piece.size(); at += 2) {
            unsigned char one = static_cast<unsigned char>(piece[at]);
            unsigned char two = static_cast<unsigned char>(piece[at + 1]);
            if (out != nullptr)
                out[units] = static_cast<wchar_t>(littleEndian ? one | (two << 8) : (one << 8) | two);
            ++units;
        }
        if (at < piece.size() && atEnd) {
            if (out != nullptr)
                out[units] = L'\xFFFD';  // an odd last byte
            ++units;
            ++at;
        }
        return at;
    }
    bool littleEndian = true;
};

struct Cp1251Decoder {
    size_t operator()(std::string_view piece, bool, wchar_t* out, size_t& units)
    {
        if (out != nullptr && !piece.empty())
            MultiByteToWideChar(1251, 0, piece.data(), static_cast<int>(piece.size()), out + units,
                                static_cast<int>(piece.size()));
        units += piece.size();
        return piece.size();
    }
};

// Reads the file from its start through `decode` to count its text's UTF-16 units, into
// `units`.
template <class Decoder>
ReadEnd CountWideText(PageFile& file, std::string& buffer, Decoder& decode, size_t& units)
{
    units = 0;
    if (!file.Rewind())
        return ReadEnd::kFailed;
    return ReadPieces(file, buffer, [&](std::string_view piece, bool atEnd, size_t& left) {
        left = piece.size() - decode(piece, atEnd, nullptr, units);
        return true;
    });
}

// A text page's whole text as UTF-16, in one block of its final length, `units`, that a first
// reading of the file counted: a large page costs its wide text and one piece, never its
// bytes beside it. Handed for conversion when it holds a NUL or a character the ANSI code page
// lacks, else in the ANSI code page.
template <class Decoder>
ReadEnd ReadWideText(PageFile& file, std::string& buffer, Decoder decode, size_t units,
                     PageContent& content)
{
    std::string().swap(content.bytes);
    content.wide.Allocate(units);
    size_t filled = 0;
    ReadEnd end = file.Rewind() ? ReadEnd::kWhole : ReadEnd::kFailed;
    if (end == ReadEnd::kWhole)
        end = ReadPieces(file, buffer, [&](std::string_view piece, bool atEnd, size_t& left) {
            // A piece never makes more units than it has bytes; near the end, where the room
            // left may be less, a file that grew since it was counted is refused rather than
            // let overrun the block.
            if (filled + piece.size() > units) {
                size_t counting = filled;
                Decoder counter = decode;
                counter(piece, atEnd, nullptr, counting);
                if (counting > units)
                    return false;
            }
            left = piece.size() - decode(piece, atEnd, content.wide.Data(), filled);
            return true;
        });
    // A file that changed between the two readings is told as not read.
    if (end == ReadEnd::kWhole && filled != units)
        end = ReadEnd::kFailed;
    if (end != ReadEnd::kWhole) {
        content.wide.Clear();
        return end;
    }
    ReadLoneCarriageReturnsAsLineEnds(content.wide.Data(), units);
    std::wstring_view text = content.wide.View();
    content.needsConversion =
        text.find(L'\0') != std::wstring_view::npos || !HostText::AnsiHolds(text);
    if (!content.needsConversion) {
        content.bytes = HostText::AnsiFromWide(text);
        content.wide.Clear();
    }
    return ReadEnd::kWhole;
}

template <class Decoder>
ReadEnd CountAndReadWideText(PageFile& file, std::string& buffer, PageContent& content)
{
    Decoder counter;
    size_t units = 0;
    ReadEnd end = CountWideText(file, buffer, counter, units);
    return end == ReadEnd::kWhole ? ReadWideText(file, buffer, Decoder(), units, content) : end;
}

bool StartsWithUtf16Mark(PageFile& file)
{
    char start[2] = {};
    size_t read = 0;
    bool marked = file.Read(start, sizeof(start), read) && read == 2 &&
                  ((start[0] == '\xFF' && start[1] == '\xFE') ||
                   (start[0] == '\xFE' && start[1] == '\xFF'));
    return file.Rewind() && marked;
}

// Whether a text with bad bytes is UTF-8 still, with a few of them (a character cut at the
// end, a damaged byte): its valid multi-byte sequences are at least as many. Text of a
// single-byte code page holds almost no valid sequence beside its letters.
bool IsDamagedUtf8(const HostText::Utf8Tally& tally)
{
    return tally.badBytes <= tally.sequences;
}

// A text page by its bytes or its byte order mark: UTF-8 into the ANSI code page piece by
// piece (a large page in pieces at once), and only the pages that need their wide text (UTF-16, a NUL, characters the code page
// lacks, bad bytes read as U+FFFD) read whole as UTF-16.
ReadEnd ReadTextPage(PageFile& file, const std::wstring& path, uint64_t size,
                     std::string& buffer, std::wstring& wide, PageContent& content)
{
    size_t pieces = PiecesFor(size);
    if (pieces > 1) {
        if (ReadUtf8TextInPieces(file, path, size, pieces, content.bytes)) {
            ReadLoneCarriageReturnsAsLineEnds(content.bytes);
            content.piecesReadAtOnce = pieces;
            return ReadEnd::kWhole;
        }
        if (!file.Rewind())
            return ReadEnd::kFailed;
    }
    ReadEnd end = ReadUtf8Text(file, true, buffer, wide, content.bytes);
    if (end != ReadEnd::kRefused && end != ReadEnd::kNeedsWideText) {
        ReadLoneCarriageReturnsAsLineEnds(content.bytes);
        return end;
    }
    // A UTF-16 byte order mark is no UTF-8 (and its text has NULs), so only a page that UTF-8
    // did not read is looked at for one.
    content.bytes.clear();
    if (!file.Rewind())
        return ReadEnd::kFailed;
    if (StartsWithUtf16Mark(file))
        return CountAndReadWideText<Utf16Decoder>(file, buffer, content);
    Utf8Decoder counter;
    size_t units = 0;
    end = CountWideText(file, buffer, counter, units);
    if (end != ReadEnd::kWhole)
        return end;
    const HostText::Utf8Tally& tally = counter.tally;
    if (tally.badBytes == 0)
        return ReadWideText(file, buffer, Utf8Decoder(), units, content);
    if (IsDamagedUtf8(tally)) {
        content.note = std::to_string(tally.badBytes) + (tally.badBytes == 1 ? " byte" : " bytes") +
                       " not valid UTF-8: read as UTF-8, each bad byte as U+FFFD";
        return ReadWideText(file, buffer, Utf8Decoder(), units, content);
    }
    content.note = "not valid UTF-8: read in code page 1251";
    if (!file.Rewind())
        return ReadEnd::kFailed;
    content.bytes.clear();
    end = Read1251Text(file, buffer, wide, content.bytes);
    if (end == ReadEnd::kNeedsWideText)
        return CountAndReadWideText<Cp1251Decoder>(file, buffer, content);
    if (end == ReadEnd::kWhole)
        ReadLoneCarriageReturnsAsLineEnds(content.bytes);
    return end;
}

// Reads the file from its start into the end of the block of `bytes` units: at most `bytes`
// of it, moved up against the block's end when the file shrank since its size was asked, and
// their count in `filled`. False when the file could not be read.
bool ReadIntoBlockEnd(PageFile& file, wchar_t* block, size_t bytes, size_t& filled)
{
    char* end = reinterpret_cast<char*>(block) + 2 * bytes;
    filled = 0;
    for (size_t read = 1; filled < bytes && read != 0; filled += read) {
        if (!file.Read(end - bytes + filled, bytes - filled, read))
            return false;
    }
    if (filled < bytes)
        std::memmove(end - filled, end - bytes, filled);
    return true;
}

// A formatted or web page read and converted ahead, in one block: its bytes are read into the
// end of the block its text is then written in from the start, so that a large page costs its
// wide text once, never its bytes and wide copies beside it. A large formatted or web page is
// converted in pieces at once; when its pieces do not hold, the page is read again and
// converted in one piece, the text and the note those of one reading of the file as it now
// is. A page its converter refuses (an RTF file that is no RTF) is converted to nothing,
// which the request then fails as it would have. Out of memory is kept for the request too
// rather than failing the read: a pass that exports no pages of the kind needs no text of
// them.
ReadEnd ReadConvertedPage(PageFile& file, uint64_t size, int32_t kind, PageContent& content)
{
    content.converted = true;
    size_t bytes = static_cast<size_t>(size);
    try {
        content.wide.Allocate(bytes);
        size_t length = 0;
        bool converted = true;
        for (size_t pieces = PiecesFor(size);; pieces = 1) {
            size_t filled = 0;
            if (!ReadIntoBlockEnd(file, content.wide.Data(), bytes, filled)) {
                content.wide.Clear();
                return ReadEnd::kFailed;
            }
            wchar_t* room = content.wide.Data() + (bytes - filled);
            if (kind == kFormattedTextPage)
                converted = RtfToTextInPlaceInPieces(room, filled, pieces, length,
                                                     content.conversionNote,
                                                     content.piecesReadAtOnce);
            else
                content.piecesReadAtOnce =
                    HtmlToTextInPlaceInPieces(room, filled, pieces, length, content.conversionNote);
            if (content.piecesReadAtOnce != 0) {
                std::wmemmove(content.wide.Data(), room, length);
                break;
            }
            if (!file.Rewind()) {
                content.wide.Clear();
                return ReadEnd::kFailed;
            }
        }
        if (!converted) {
            content.wide.Clear();
            return ReadEnd::kWhole;
        }
        content.wide.Shrink(length);
    } catch (const std::bad_alloc&) {
        content.wide.Clear();
        content.conversionNote.clear();
        content.conversionOutOfMemory = true;
    }
    return ReadEnd::kWhole;
}

}  // namespace

bool WalkDocument(const std::wstring& folder, std::vector<DocumentPage>& pages,
                  const std::wstring& leftOut)
{
    DWORD attributes = GetFileAttributesW(folder.c_str());
    std::vector<Entry> entries;
    FileIdentity identity;
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !SortedEntries(folder, entries) || !FolderIdentityOf(folder, identity))
        return false;
    DocumentWalk(identity, leftOut, pages).AddEntries(entries, folder, std::string());
    return true;
}

PageReader::PageReader() : buffer_(kPieceSize, '\0') {}

bool PageReader::Read(const DocumentPage& page, PageContent& content)
{
    content.bytes.clear();
    content.needsConversion = false;
    content.wide.Clear();
    content.converted = false;
    content.conversionOutOfMemory = false;
    content.conversionNote.clear();
    content.piecesReadAtOnce = 0;
    content.note = page.unreadable.empty() ? page.note : page.unreadable;
    if (!page.unreadable.empty())
        return false;
    if (page.file.empty())
        return true;
    PageFile file(page.file);
    if (!file.IsOpen()) {
        content.note = "cannot open the file: " + LastErrorText();
        return false;
    }
    content.note = file.NotAFile();
    if (!content.note.empty())
        return false;
    uint64_t size = file.Size();
    if (size > kLargestPage) {
        content.note = "the file holds " + std::to_string(size) + " bytes (" +
                       std::to_string(size >> 20) + " MB), more than the host can hold (" +
                       std::to_string(kLargestPage >> 20) + " MB)";
        return false;
    }
    ReadEnd end = ReadEnd::kWhole;
    content.piecesReadAtOnce = 1;
    if (page.kind == kWebPage || page.kind == kFormattedTextPage) {
        end = ReadConvertedPage(file, size, page.kind, content);
    } else {
        // One block of the final size: growing a large page step by step would need the old
        // and the new block at once, which a 32-bit process's address space may not hold.
        content.bytes.reserve(static_cast<size_t>(size));
        end = page.kind == kTextPage ? ReadTextPage(file, page.file, size, buffer_, wide_, content)
                                     : ReadBytes(file, buffer_, content.bytes);
    }
    if (end == ReadEnd::kWhole)
        return true;
    content.note = "cannot read the file: " + LastErrorText();
    return false;
}
