#include "CStdioFile.h"

#include <algorithm>
#include <cstring>

#include "FullPath.h"

CStdioFile::~CStdioFile()
{
    Close();
}

bool CStdioFile::Open(const char* path, UINT flags)
{
    if (path == nullptr || *path == '\0' || !(flags & modeWrite))
        return false;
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
    auto buffer = std::make_unique<char[]>(kBufferSize);
    Close();
    handle_ = opened;
    buffer_ = std::move(buffer);
    buffered_ = 0;
    text_ = (flags & typeText) != 0;
    failed_ = false;
    path_ = FullPathOf(path);
    return true;
}


char* CStdioFile::Reserve(size_t count)
{
    if (handle_ == INVALID_HANDLE_VALUE || count > kBufferSize)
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
    if (handle_ == INVALID_HANDLE_VALUE)
        return false;
    if (!text_) {
        Put(text.data(), text.size());
        return !failed_;
    }
    const char* next = text.data();
    const char* const end = next + text.size();
    while (next < end && !failed_) {
        // Half the room left holds any stretch of input, even one of line feeds only, so the
        // copy below needs no check of its own.
        size_t room = kBufferSize - buffered_;
        if (room < 2) {
            WriteBuffer();
            continue;
        }
        size_t taken = std::min(static_cast<size_t>(end - next), room / 2);
        char* out = buffer_.get() + buffered_;
        for (const char* stop = next + taken; next < stop; ++next) {
            if (*next == '\n')
                *out++ = '\r';
            *out++ = *next;
        }
        buffered_ = static_cast<size_t>(out - buffer_.get());
    }
    return !failed_;
}

void CStdioFile::Put(const char* bytes, size_t count)
{
    while (count > 0 && !failed_) {
        size_t taken = std::min(count, kBufferSize - buffered_);
        std::memcpy(buffer_.get() + buffered_, bytes, taken);
        buffered_ += taken;
        bytes += taken;
        count -= taken;
        if (buffered_ == kBufferSize)
            WriteBuffer();
    }
}

void CStdioFile::WriteBuffer()
{
    DWORD written = 0;
    if (buffered_ > 0 &&
        (!WriteFile(handle_, buffer_.get(), static_cast<DWORD>(buffered_), &written, nullptr) ||
         written != buffered_))
        failed_ = true;
    buffered_ = 0;
}

bool CStdioFile::Flush()
{
    if (handle_ != INVALID_HANDLE_VALUE && !failed_)
        WriteBuffer();
    return !failed_;
}

bool CStdioFile::Close()
{
    if (handle_ == INVALID_HANDLE_VALUE)
        return true;
    Flush();
    bool closed = CloseHandle(handle_) != FALSE;
    handle_ = INVALID_HANDLE_VALUE;
    buffer_.reset();
    buffered_ = 0;
    return closed && !failed_;
}
