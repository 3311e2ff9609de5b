#pragma once
#include "ExportPass.h"
#include "host/HostRecords.h"

// Whether a page of this kind is exported under the pass's options: text pages always,
// formatted text and web pages when their option is set, other kinds never.
bool PageKindIsExported(int32_t pageKind, const PassOptions& options);

// Asks for the page if the settings want that, obtains its body as plain text and appends
// its block to the pass's file. A No answer or a failed conversion leaves the page out; a
// failed conversion is counted for the pass.
void ExportPage(const PageInfo& page, ExportPass& pass);
