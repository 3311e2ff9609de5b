/*
 * Commits whole pages plus one inaccessible page and sets the data right before it.
 */
#include "GuardedBuffer.h"

GuardedBuffer::GuardedBuffer(size_t size)
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    size_t page = system.dwPageSize;
    size_t pages = (size + page - 1) / page;
    base_ = static_cast<uint8_t*>(
        VirtualAlloc(nullptr, (pages + 1) * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    VirtualProtect(base_ + pages * page, page, PAGE_NOACCESS, &old);
    // Size 10 rounds up to 12, so the data starts 12 bytes before the inaccessible page.
    data_ = base_ + pages * page - ((size + 3) & ~size_t(3));
}

GuardedBuffer::~GuardedBuffer()
{
    VirtualFree(base_, 0, MEM_RELEASE);
}
