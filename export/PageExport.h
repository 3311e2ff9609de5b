#pragma once
#include "framework/CStdioFile.h"
#include "host/HostRecords.h"
#include "settings/ExportSettings.h"

// Whether a page of this kind is exported under the settings: text pages always, formatted
// text and web pages when their option is set, other kinds never.
bool PageKindIsExported(int32_t pageKind, const ExportSettings& settings);

// Asks for the page if the settings want that, obtains its body as plain text and appends
// its block to the file. A No answer or a failed conversion leaves the page out.
void ExportPage(const PageInfo& page, CStdioFile& file);
