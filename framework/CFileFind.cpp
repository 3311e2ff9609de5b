/*
 * Walks a directory search one entry ahead: FindFile reads the first match into next_, and
 * FindNextFile must run once before the queries have a current entry.
 */
#include "CFileFind.h"

#include <cstring>

bool CFileFind::FindFile(const char* path)
{
    Close();
    search_ = FindFirstFileA(path, &next_);
    hasNext_ = search_ != INVALID_HANDLE_VALUE;
    return hasNext_;
}

bool CFileFind::FindNextFile()
{
    if (!hasNext_)
        return false;
    current_ = next_;
    hasCurrent_ = true;
    // False here still leaves a valid current entry, the last: with two matches the calls return
    // true, then false.
    hasNext_ = ::FindNextFileA(search_, &next_) != FALSE;
    return hasNext_;
}

bool CFileFind::IsDots() const
{
    return hasCurrent_ &&
           (std::strcmp(current_.cFileName, ".") == 0 || std::strcmp(current_.cFileName, "..") == 0);
}

bool CFileFind::MatchesMask(DWORD attributes) const
{
    return hasCurrent_ && (current_.dwFileAttributes & attributes) != 0;
}

void CFileFind::Close()
{
    if (search_ != INVALID_HANDLE_VALUE)
        FindClose(search_);
    search_ = INVALID_HANDLE_VALUE;
    hasCurrent_ = false;
    hasNext_ = false;
}
