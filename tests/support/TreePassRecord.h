#pragma once
#include "RecordBytes.h"

constexpr size_t kPassUserDataOffset = 8;
constexpr size_t kPassProceedOffset = 12;

// A TreePassInfo at the host's offsets: isStart at 4, userData at 8, proceed at 12. Word 0,
// which the plug-in does not read, and proceed hold the sentinel until the plug-in writes.
RecordBytes TreePassRecord(bool isStart, void* userData);
