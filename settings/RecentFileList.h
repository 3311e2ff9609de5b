#pragma once
#include <windows.h>

#include <cstddef>
#include <set>
#include <vector>

#include "framework/CString.h"

// The output files the user has used or typed, in the order they were added.
class RecentFileList {
public:
    RecentFileList() = default;
    // The index refers to this object's own entries, so a list is not copied.
    RecentFileList(const RecentFileList&) = delete;
    RecentFileList& operator=(const RecentFileList&) = delete;

    void Clear();
    // Appends the name unless an entry equal to it without regard to case is present. It
    // takes an empty name too; callers that must not add one check first.
    bool AddUnique(const char* name);

    size_t Count() const { return names_.size(); }
    const CString& operator[](size_t index) const { return names_[index]; }
    std::vector<CString>::const_iterator begin() const { return names_.begin(); }
    std::vector<CString>::const_iterator end() const { return names_.end(); }

    // Replaces the list with the values `base`_Count and `base`0, `base`1, ... of an open key.
    // False, with the list empty, when the count cannot be read.
    bool ReadFromRegistry(HKEY key, const char* base);
    // Writes the count and every entry. False, with no entry written, when the count cannot be
    // written. Values of an earlier, longer list above the new count stay in place: the count
    // bounds the reader, so they are never read.
    bool WriteToRegistry(HKEY key, const char* base) const;

private:
    // Orders entry indexes as _mbsicmp orders their names, so that AddUnique finds an equal
    // name in a few comparisons instead of one for every entry of a long list.
    struct NoCaseOrder {
        using is_transparent = void;
        const std::vector<CString>* names;
        bool operator()(size_t left, size_t right) const;
        bool operator()(size_t left, const char* right) const;
        bool operator()(const char* left, size_t right) const;
    };

    void Append(const CString& name);

    std::vector<CString> names_;
    // One index for each distinct name; the reader may append names equal to earlier ones.
    std::set<size_t, NoCaseOrder> index_{NoCaseOrder{&names_}};
};

// A stored count above this is taken as damage: the reader walks no further.
constexpr long kMaxStoredRecentFiles = 10000;
