/*
 * Turns a folder on disk into a flat list of pages in which a folder's page comes directly before
 * the pages of its contents. ReadDocument checks the root, then AddEntries sorts one level at a
 * time and calls itself for subfolders, handing down the page path built so far. Disk paths stay
 * wide throughout; only titles, page paths and .txt content are converted to ANSI.
 */
#include "DocumentTree.h"

#include "TextEncoding.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace {

struct Entry {
    std::wstring name;
    bool isFolder;
};

// Keeps the dot and lowers the case, so "Notes.TXT" gives ".txt"; a name without a dot gives an
// empty string.
std::wstring Extension(const std::wstring& name)
{
    size_t dot = name.find_last_of(L'.');
    if (dot == std::wstring::npos)
        return std::wstring();
    std::wstring extension = name.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(), ::towlower);
    return extension;
}

// A folder "v1.2" keeps its whole name, while a file "a.tar.gz" becomes "a.tar". A file such as
// ".html" is left whole, as cutting at its dot would leave no title.
std::wstring TitleOf(const Entry& entry)
{
    if (entry.isFolder)
        return entry.name;
    size_t dot = entry.name.find_last_of(L'.');
    return dot == std::wstring::npos || dot == 0 ? entry.name : entry.name.substr(0, dot);
}

bool ReadBytes(const std::wstring& path, std::string& bytes)
{
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (file == nullptr)
        return false;
    char buffer[65536];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.append(buffer, read);
    std::fclose(file);
    return true;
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
        // Following these two would make AddEntries recurse into the same folder or its parent.
        if (name == L"." || name == L"..")
            continue;
        entries.push_back({name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // The search returns names in file system order, so sorting here decides the page order.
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
            std::wstring extension = Extension(entry.name);
            std::string bytes;
            ReadBytes(full, bytes);
            if (extension == L".txt") {
                page.kind = 0;
                // A text shorter than three bytes, even an empty one, simply compares unequal.
                if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
                    bytes.erase(0, 3);
                page.content = HostText::AnsiFromWide(HostText::WideFromUtf8(bytes));
            } else if (extension == L".rtf") {
                page.kind = 2;
                page.needsConversion = true;
                page.content = bytes;
            } else if (extension == L".html" || extension == L".htm") {
                page.kind = 3;
                page.needsConversion = true;
                page.content = bytes;
            } else {
                page.kind = 1;
                page.content = bytes;
            }
        }
        // The list takes a copy, so page.path stays valid below even when the recursion makes the
        // vector reallocate.
        pages.push_back(page);
        if (entry.isFolder)
            AddEntries(full, page.path, pages);
    }
}

}  // namespace

// Pages are appended to what the list already holds, and the root itself gets none.
bool ReadDocument(const std::wstring& folder, std::vector<DocumentPage>& pages)
{
    DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    AddEntries(folder, std::string(), pages);
    return true;
}
