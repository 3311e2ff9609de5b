#pragma once
#include "framework/CStdioFile.h"

// The output file's failures are told to the user once per pass: the stream keeps a failure,
// so a write or close after one that was already told stays silent.

// Appends one block to the output file.
void WriteBlock(CStdioFile& file, const CString& block);
// Flushes and closes the file; data that cannot be flushed (a full disk) is told.
void CloseOutputFile(CStdioFile& file);
