#pragma once
#include <string_view>

#include "FileEncoding.h"
#include "framework/CStdioFile.h"

// Writes one of the host's texts, in the ANSI code page, to the file in the given encoding: as
// it is, or converted to UTF-8 piece by piece through a small buffer, however long the text.
// A CR LF pair is written as one CR LF, as by CStdioFile::WriteText.
void WriteHostText(CStdioFile& file, std::string_view text, FileEncoding encoding);
