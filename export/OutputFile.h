#pragma once
#include "PageBlock.h"
#include "framework/CStdioFile.h"
#include "framework/FileEncoding.h"

// Starts a file just opened: a UTF-8 file with its byte order mark, so that every editor reads
// it as UTF-8; an ANSI file with nothing.
void StartOutputFile(CStdioFile& file, FileEncoding encoding);

// The output file's failures are told to the user once per pass: the file keeps a failure,
// so a write or close after one that was already told stays silent.

// Appends one block to the output file, its page's texts in the file's encoding. A CR LF
// already in the page's texts is written as one CR LF; the block's own line ends each become
// one. Returns how many characters of the page the file could not take as they were
// (TextEncoder).
size_t WriteBlock(CStdioFile& file, const PageBlock& block, FileEncoding encoding);
// Writes what is left and closes the file; data that cannot be written (a full disk) is told.
// True when every write of the pass reached the disk.
bool CloseOutputFile(CStdioFile& file);
