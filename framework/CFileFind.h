#pragma once
#include <windows.h>

// A search for files matching a path, which may hold wild cards. FindNextFile steps to the
// next match, the first one included; the match's properties are then read from the object.
class CFileFind {
public:
    CFileFind() = default;
    ~CFileFind() { Close(); }
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    // False when nothing matches.
    bool FindFile(const char* path);
    // Steps to the next match; false when that match is the last one.
    bool FindNextFile();
    bool IsDots() const;
    bool MatchesMask(DWORD attributes) const;
    void Close();

private:
    HANDLE search_ = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAA next_ = {};
    WIN32_FIND_DATAA current_ = {};
    bool hasCurrent_ = false;
    bool hasNext_ = false;
};
