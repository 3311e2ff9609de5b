#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// A host record laid out byte by byte at the host's offsets, independent of the plug-in's own
// declarations. Unwritten bytes hold a sentinel, so that a stray write shows.
class RecordBytes {
public:
    static constexpr uint8_t kSentinel = 0xCD;

    explicit RecordBytes(size_t size, size_t capacity = 0)
        : bytes_(capacity > size ? capacity : size, kSentinel)
    {
        PutWord(0, static_cast<uint32_t>(size));
    }

    void PutWord(size_t offset, uint32_t value) { std::memcpy(&bytes_[offset], &value, 4); }
    void PutPointer(size_t offset, const void* pointer)
    {
        PutWord(offset, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)));
    }
    uint32_t Word(size_t offset) const
    {
        uint32_t value;
        std::memcpy(&value, &bytes_[offset], 4);
        return value;
    }
    void* Pointer(size_t offset) const
    {
        return reinterpret_cast<void*>(static_cast<uintptr_t>(Word(offset)));
    }

    uint8_t* Data() { return bytes_.data(); }
    // The bytes as the record an entry point takes, to call it with what the test laid out.
    template <class Record>
    Record* As()
    {
        return reinterpret_cast<Record*>(bytes_.data());
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};
