#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One page of a document folder, as the host hands it to the plug-in.
struct DocumentPage {
    std::string title;    // ANSI: the entry's name without its extension
    std::string path;     // ANSI: the titles from the top joined with '\'
    std::string content;  // text pages: ANSI text; others: the file's bytes for conversion
    int32_t kind = 0;     // 0 text, 2 formatted text (.rtf), 3 web page (.html, .htm), 1 other
    bool needsConversion = false;
};

// The pages of a document folder, depth first: every entry is a page, sorted by name, and a
// sub-folder is a page without text whose children are its entries. .txt files are read as
// UTF-8 and handed over in the ANSI code page. False when the folder cannot be read.
bool ReadDocument(const std::wstring& folder, std::vector<DocumentPage>& pages);
