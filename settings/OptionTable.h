#pragma once
#include <cstdint>

#include "ExportSettings.h"
#include "res/resource.h"

// Each option once: its registry value, its control in the options dialog and its member.
// The dialog's exchange and the registry's load and save all walk this table, in its order.
struct OptionRow {
    const char* registryName;
    int controlId;    // a check box, or the first button of a radio group
    bool radioGroup;  // the value is the index of the checked button
    int32_t ExportOptions::*member;
};

inline constexpr OptionRow kOptionTable[] = {
    {"IncludeHtml", IDC_INCLUDE_HTML, false, &ExportOptions::includeHtml},
    {"IncludeFullPath", IDC_INCLUDE_FULL_PATH, false, &ExportOptions::includeFullPath},
    {"RTFAction", IDC_RTF_SKIP, true, &ExportOptions::rtfAction},
    {"ConfirmForPages", IDC_CONFIRM_PAGES, false, &ExportOptions::confirmForPages},
    {"DisplayResultFile", IDC_DISPLAY_RESULT, false, &ExportOptions::displayResultFile},
    {"UTF8Output", IDC_UTF8_OUTPUT, false, &ExportOptions::utf8Output},
    {"MarkdownOutput", IDC_MARKDOWN_OUTPUT, false, &ExportOptions::markdownOutput},
};
