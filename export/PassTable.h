#pragma once
#include <memory>

#include "ExportPass.h"

// The module's open passes, each known to the host by a number it holds as userData: never
// 0, never given twice within a load of the module, so that a number from an ended pass, or
// one the host made up, finds nothing. At an unload every pass still open writes out and
// closes its file; at the end of the process each writes out what it holds.

// The pass's number, or null when no number is left for it (the pass is then dropped).
void* AddPass(std::unique_ptr<ExportPass> pass);
// The open pass of this number, or null.
ExportPass* FindPass(void* number);
// Removes the open pass of this number from the table and hands it over; null if none.
std::unique_ptr<ExportPass> TakePass(void* number);
