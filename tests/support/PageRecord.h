#pragma once
#include <cstdint>

#include "RecordBytes.h"

// The fields of a PageInfo that the plug-in reads, with a plain text page as the default.
struct PageFields {
    uint32_t size = 84;
    const char* path = "Doc\\Page";
    int32_t passOver = 0;
    const char* title = "Page";
    const void* content = "Body";
    int32_t needsConversion = 0;
    int32_t pageKind = 0;
    void* userData = nullptr;
};

// Lays the fields out at the host's offsets.
RecordBytes PageRecord(const PageFields& fields);
