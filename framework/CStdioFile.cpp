#include "CStdioFile.h"

namespace {

CString FullPathOf(const char* path)
{
    CString full;
    DWORD length = GetFullPathNameA(path, MAX_PATH, full.GetBufferSetLength(MAX_PATH), nullptr);
    if (length >= MAX_PATH)
        length = GetFullPathNameA(path, length, full.GetBufferSetLength(static_cast<int>(length)),
                                  nullptr);
    full.ReleaseBuffer(length > 0 ? static_cast<int>(length) : 0);
    return full.IsEmpty() ? CString(path) : full;
}

}  // namespace

CStdioFile::~CStdioFile()
{
    Close();
}

bool CStdioFile::Open(const char* path, UINT flags)
{
    if (path == nullptr || *path == '\0')
        return false;
    char mode[4] = {};
    size_t used = 0;
    if (flags & modeCreate) {
        mode[used++] = 'w';
    } else if (flags & modeWrite) {
        mode[used++] = 'r';
        mode[used++] = '+';
    } else {
        mode[used++] = 'r';
    }
    mode[used] = (flags & typeText) ? 't' : 'b';

    FILE* opened = std::fopen(path, mode);
    if (opened == nullptr)
        return false;
    Close();
    stream_ = opened;
    path_ = FullPathOf(path);
    return true;
}

bool CStdioFile::WriteString(const char* text)
{
    if (stream_ == nullptr)
        return false;
    if (text != nullptr && *text != '\0')
        std::fputs(text, stream_);
    return !HasError();
}

bool CStdioFile::HasError() const
{
    return stream_ != nullptr && std::ferror(stream_) != 0;
}

bool CStdioFile::Close()
{
    if (stream_ == nullptr)
        return true;
    // A buffered write to a full disk fails only when the buffer is flushed, and the C
    // runtime's fclose may not report that flush; an fflush after an earlier failure may
    // report success. So the flush, the error flag and fclose each count.
    bool flushed = std::fflush(stream_) == 0;
    bool wroteAll = std::ferror(stream_) == 0;
    bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    return flushed && wroteAll && closed;
}
