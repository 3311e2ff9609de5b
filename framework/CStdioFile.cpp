#include "CStdioFile.h"

#include <algorithm>

#include "FullPath.h"

CStdioFile::~CStdioFile()
{
    Close();
}

bool CStdioFile::Open(const char* path, UINT flags)
{
    if (path == nullptr || *path == '\0' || !(flags & modeWrite))
        return false;
    // Both buffers before the handle, so that running out of memory leaves no handle open.
    auto buffer = std::make_unique<char[]>(kBufferSize);
    auto spare = std::make_unique<char[]>(kBufferSize);
    // OPEN_ALWAYS rather than CREATE_ALWAYS: the length is cut only after the exclusive open
    // has succeeded, never for a file that someone else holds.
    DWORD disposition = (flags & modeCreate) ? OPEN_ALWAYS : OPEN_EXISTING;
    HANDLE opened = CreateFileA(path, GENERIC_WRITE, 0, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return false;
    // A device (NUL, a full disk's stand-in) has no length to cut.
    if ((flags & modeCreate) && GetFileType(opened) == FILE_TYPE_DISK && !SetEndOfFile(opened)) {
        CloseHandle(opened);
        return false;
    }
    Close();
    writer_.SetSpare(std::move(spare));
    handle_ = opened;
    buffer_ = std::move(buffer);
    buffered_ = 0;
    failed_ = false;
    path_ = FullPathOf(path);
    return true;
}


char* CStdioFile::Reserve(size_t count)
{
    if (handle_ == INVALID_HANDLE_VALUE || failed_ || count > kBufferSize)
        return nullptr;
    if (kBufferSize - buffered_ < count)
        WriteBuffer();
    return failed_ ? nullptr : buffer_.get() + buffered_;
}

void CStdioFile::Commit(size_t count)
{
    buffered_ = std::min(kBufferSize, buffered_ + count);
    if (buffered_ == kBufferSize)
        WriteBuffer();
}

bool CStdioFile::WriteString(std::string_view text)
{
    while (!text.empty()) {
        // Room for two bytes of each, all line feeds in text mode.
        std::string_view piece = text.substr(0, kBufferSize / 2);
        char* out = Reserve(2 * piece.size());
        if (out == nullptr)
            break;
        char* next = out;
        for (char byte : piece) {
            if (byte == '\n')
                *next++ = '\r';
            *next++ = byte;
        }
        Commit(static_cast<size_t>(next - out));
        text.remove_prefix(piece.size());
    }
    return handle_ != INVALID_HANDLE_VALUE && !failed_;
}

void CStdioFile::WriteBuffer()
{
    if (!writer_.Hand(handle_, buffer_, buffered_))
        failed_ = true;
    buffered_ = 0;
}

// The last bytes are written here, on the caller's thread, once the buffer out has reached
// the disk: a flush needs no thread, not even when the process is ending.
bool CStdioFile::Flush()
{
    if (handle_ != INVALID_HANDLE_VALUE && !failed_)
        failed_ = !writer_.Wait() || !WriteWhole(handle_, buffer_.get(), buffered_);
    buffered_ = 0;
    return !failed_;
}

bool CStdioFile::Close()
{
    if (handle_ == INVALID_HANDLE_VALUE)
        return true;
    Flush();
    writer_.Stop();
    bool closed = CloseHandle(handle_) != FALSE;
    handle_ = INVALID_HANDLE_VALUE;
    buffer_.reset();
    buffered_ = 0;
    return closed && !failed_;
}
