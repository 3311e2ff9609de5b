#pragma once
#include <string_view>

#include "framework/CString.h"

// The separator lines of a page block: 70 and 20 asterisks, built on first use and kept for
// the life of the module.
const CString& StarLine70();
const CString& StarLine20();

// The text written for one page, with "\n" line ends: the 70-star line, the title, with the
// full path the 20-star line and the tree path, then the 20-star line, the trimmed body and
// an empty line. The title is trimmed only with the full path. Null texts count as empty.
CString BuildPageBlock(const char* title, const char* path, std::string_view body,
                       bool includeFullPath);
