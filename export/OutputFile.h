#pragma once
#include "framework/CStdioFile.h"

// Appends one block to the output file. The first failure of a pass (a full disk, say) is
// told to the user once; the stream keeps the failure, so later blocks stay silent.
void WriteBlock(CStdioFile& file, const CString& block);
