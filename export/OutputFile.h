#pragma once
#include "PageBlock.h"
#include "framework/CStdioFile.h"

// The output file's failures are told to the user once per pass: the file keeps a failure,
// so a write or close after one that was already told stays silent.

// Appends one block to the output file. A CR LF already in the page's texts is written as
// one CR LF; the block's own line ends each become one.
void WriteBlock(CStdioFile& file, const PageBlock& block);
// Writes what is left and closes the file; data that cannot be written (a full disk) is told.
// True when every write of the pass reached the disk.
bool CloseOutputFile(CStdioFile& file);
