#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One page of a document folder, as the host hands it to the plug-in. The tree is walked up
// front with names and kinds only; a page's content is read when its turn comes.
struct DocumentPage {
    std::string title;  // ANSI: the entry's name without its extension
    std::string path;   // ANSI: the titles from the top joined with '\'
    std::wstring file;  // the page's file; empty for a folder, a page without text
    int32_t kind = 0;   // 0 text, 2 formatted text (.rtf), 3 web page (.html, .htm), 1 other
    bool needsConversion = false;
};

// The pages of a document folder, depth first: every entry is a page, sorted by name, and a
// sub-folder is a page without text whose children are its entries. False when the folder
// cannot be read.
bool WalkDocument(const std::wstring& folder, std::vector<DocumentPage>& pages);

// Reads the content the host hands over for a page: for a text page its UTF-8 text (a byte
// order mark dropped) in the ANSI code page, for the others the file's bytes. Its buffers are
// made once and serve every page it reads: one made afresh for each page cost more than the
// reading of a small page itself.
class PageReader {
public:
    PageReader();

    // A text page that is not valid UTF-8 is read in code page 1251, and `note` says so.
    // False, with the reason in `note`, when the file cannot be read.
    bool Read(const DocumentPage& page, std::string& content, std::string& note);

private:
    static constexpr size_t kPieceSize = 1024 * 1024;
    std::string buffer_;  // one piece of a file's bytes
    std::wstring wide_;   // that piece's text in UTF-16, on the way to the ANSI code page
};
