/*
 * Resolves a path with one system call, or two for long paths.
 */
#include "FullPath.h"

CString FullPathOf(const char* path)
{
    CString full;
    DWORD length = GetFullPathNameA(path, MAX_PATH, full.GetBufferSetLength(MAX_PATH), nullptr);
    // A short buffer yields the size needed, NUL included.
    if (length >= MAX_PATH)
        length = GetFullPathNameA(path, length, full.GetBufferSetLength(static_cast<int>(length)),
                                  nullptr);
    full.ReleaseBuffer(length > 0 ? static_cast<int>(length) : 0);
    return full.IsEmpty() ? CString(path) : full;
}
