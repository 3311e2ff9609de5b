#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

// Bytes placed so that an inaccessible page follows them: a read or write past their end
// faults at once instead of passing unseen. They start on a 4-byte boundary, as the host's
// records do, so for a size that is not a multiple of 4 the page starts up to 3 bytes later.
class GuardedBuffer {
public:
    explicit GuardedBuffer(size_t size);
    ~GuardedBuffer();
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    uint8_t* Data() const { return data_; }
    // The bytes as the record an entry point takes.
    template <class Record>
    Record* As() const
    {
        return reinterpret_cast<Record*>(data_);
    }

private:
    uint8_t* base_ = nullptr;
    uint8_t* data_ = nullptr;
};
