/*
 * Keeps names in the order they were added, beside a set of their positions ordered by name
 * without regard to case. Append feeds both; AddUnique looks in the set first, while the registry
 * reader appends directly and so keeps repeated names. The set compares through the vector, so a
 * position may stay in it only while its name is there.
 */
#include "RecentFileList.h"

#include <cstdint>

#include "framework/RegKey.h"


bool RecentFileList::NoCaseOrder::operator()(size_t left, size_t right) const
{
    return (*names)[left].CompareNoCase((*names)[right]) < 0;
}

bool RecentFileList::NoCaseOrder::operator()(size_t left, const char* right) const
{
    return (*names)[left].CompareNoCase(right) < 0;
}

// The operands are swapped, so the test is too: an entry greater than the text means the text
// comes first.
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
    // The name must be in the vector before this, because insert compares through its position.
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

bool RecentFileList::ReadFromRegistry(HKEY key, const char* base)
{
    Clear();
    CString countName;
    countName.Format("%s_Count", base);
    DWORD storedCount = 0;
    if (QueryDwordValue(key, countName, storedCount) != ERROR_SUCCESS)
        return false;

    // Read as signed, a stored 0xFFFFFFFF is -1 and the loop below does not run.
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
