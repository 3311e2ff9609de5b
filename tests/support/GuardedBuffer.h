#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

// Bytes placed so that the first byte after them is an inaccessible page: a read or write past
// their end faults at once instead of passing unseen.
class GuardedBuffer {
public:
    explicit GuardedBuffer(size_t size);
    ~GuardedBuffer();
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    uint8_t* Data() const { return data_; }

private:
    uint8_t* base_ = nullptr;
    uint8_t* data_ = nullptr;
};
