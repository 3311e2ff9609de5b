#include "RecentFileList.h"

#include <cstdint>

#include "framework/RegKey.h"

namespace {

// The first query reads names up to MAX_PATH - 1 bytes; longer ones take a second query.
constexpr DWORD kFirstQuerySize = 260;

// Queries a value's data into a buffer one byte larger than `size` and returns the text up to
// its first NUL, or up to the data's end when the data carries no NUL.
LONG QueryText(HKEY key, const char* name, DWORD& size, CString& text)
{
    char* buffer = text.GetBufferSetLength(static_cast<int>(size) + 1);
    DWORD queried = size;
    LONG result = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer),
                                   &queried);
    if (result == ERROR_SUCCESS) {
        buffer[queried <= size ? queried : size] = '\0';
        text.ReleaseBuffer();
    } else {
        text.Empty();
    }
    size = queried;
    return result;
}

}  // namespace

bool RecentFileList::NoCaseOrder::operator()(size_t left, size_t right) const
{
    return (*names)[left].CompareNoCase((*names)[right]) < 0;
}

bool RecentFileList::NoCaseOrder::operator()(size_t left, const char* right) const
{
    return (*names)[left].CompareNoCase(right) < 0;
}

bool RecentFileList::NoCaseOrder::operator()(const char* left, size_t right) const
{
    return (*names)[right].CompareNoCase(left) > 0;
}

void RecentFileList::Clear()
{
    index_.clear();
    names_.clear();
}

void RecentFileList::Append(const CString& name)
{
    names_.push_back(name);
    index_.insert(names_.size() - 1);
}

bool RecentFileList::AddUnique(const char* name)
{
    const char* text = name != nullptr ? name : "";
    if (index_.find(text) != index_.end())
        return false;
    Append(CString(text));
    return true;
}

CString ReadStringValue(HKEY key, const char* name)
{
    CString text;
    DWORD size = kFirstQuerySize;
    if (QueryText(key, name, size, text) == ERROR_SUCCESS)
        return text;
    if (size == 0)
        return CString();
    // The value is longer than the first buffer: the query reported the size it needs.
    QueryText(key, name, size, text);
    return text;
}

bool RecentFileList::ReadFromRegistry(HKEY key, const char* base)
{
    Clear();
    CString countName;
    countName.Format("%s_Count", base);
    DWORD storedCount = 0;
    if (QueryDwordValue(key, countName, storedCount) != ERROR_SUCCESS)
        return false;

    long count = static_cast<int32_t>(storedCount);
    if (count > kMaxStoredRecentFiles)
        count = kMaxStoredRecentFiles;
    CString valueName;
    for (long i = 0; i < count; ++i) {
        valueName.Format("%s%ld", base, i);
        CString name = ReadStringValue(key, valueName);
        if (!name.IsEmpty())
            Append(name);
    }
    return true;
}

bool RecentFileList::WriteToRegistry(HKEY key, const char* base) const
{
    CString valueName;
    valueName.Format("%s_Count", base);
    if (SetDwordValue(key, valueName, static_cast<DWORD>(names_.size())) != ERROR_SUCCESS)
        return false;
    for (size_t i = 0; i < names_.size(); ++i) {
        valueName.Format("%s%u", base, static_cast<unsigned>(i));
        SetStringValue(key, valueName, names_[i]);
    }
    return true;
}
