#pragma once
#include <cstdio>

#include "CString.h"

// A file written or read through a C-runtime stream. In text mode every "\n" written reaches
// the disk as CR LF.
class CStdioFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeCreate = 0x1000,
        typeText = 0x4000,
    };

    CStdioFile() = default;
    ~CStdioFile();
    CStdioFile(const CStdioFile&) = delete;
    CStdioFile& operator=(const CStdioFile&) = delete;

    // modeCreate creates the file or cuts it to zero length. A file already held is replaced
    // only once the new one has opened; on failure the object is unchanged.
    bool Open(const char* path, UINT flags);

    // False when the stream has failed, now or at an earlier write: a failure stays recorded.
    bool WriteString(const char* text);
    bool HasError() const;

    // The full path of the open file, or the last one opened.
    CString GetFilePath() const { return path_; }

    // Flushes and closes. False when any write failed or the data could not be flushed.
    // Calling it again, or on a file never opened, returns true.
    bool Close();

private:
    FILE* stream_ = nullptr;
    CString path_;
};
