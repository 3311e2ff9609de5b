#pragma once
#include <cstdint>

#include "RecentFileList.h"

// The options the dialog shows and the registry keeps. The page and pass code test them
// against zero only: any nonzero value counts as set.
struct ExportOptions {
    int32_t displayResultFile = 0;  // open the result file after the pass
    int32_t confirmForPages = 0;    // ask before each page
    int32_t includeFullPath = 1;    // write the page's tree path into its block
    int32_t includeHtml = 1;        // export web pages
    int32_t rtfAction = 1;          // formatted-text pages: 0 skip, 1 convert to plain text
    int32_t utf8Output = 0;         // write the file in UTF-8 rather than the ANSI code page
    int32_t markdownOutput = 0;     // write every page as Markdown: a heading, then paragraphs
};

// The plug-in's settings, one record for each load of the module: the options and the
// recent-file list.
struct ExportSettings : ExportOptions {
    RecentFileList recentFiles;

    // Reads the plug-in's registry key; a missing key or value keeps what the record holds.
    void LoadFromRegistry();
    // Writes the whole record to the key; a key that cannot be created loses the save.
    void SaveToRegistry() const;
};

// The one record. The first call after the module is loaded creates it with its defaults and
// loads it from the registry; later calls return it as it is and load nothing.
ExportSettings& GetExportSettings();

// HKEY_CURRENT_USER subkey of the settings.
extern const char kSettingsKey[];
