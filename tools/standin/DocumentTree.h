#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "HandedText.h"
#include "host/HostRecords.h"

// One page of a document folder, as the host hands it to the plug-in. The tree is walked up
// front with names and kinds only; a page's content is read when its turn comes.
struct DocumentPage {
    std::string title;  // ANSI: the entry's name without its extension
    std::string path;   // ANSI: the titles from the top joined with '\'
    std::wstring file;  // the page's file; empty for a folder, a page without text
    uint64_t size = 0;  // the file's size in bytes when the walk listed it
    int32_t kind = kTextPage;  // .rtf formatted text, .html and .htm web pages, other files other
    bool needsConversion = false;
    size_t titleCharactersReplaced = 0;  // of the entry's name, which the code page lacks
    std::string unreadable;  // why the walk could not read the page (a folder it cannot list)
};

// The pages of a document folder, depth first: every entry is a page, sorted by name, and a
// sub-folder is a page without text whose children are its entries. A sub-folder that cannot
// be listed is a page whose `unreadable` says why. False when the folder cannot be read.
bool WalkDocument(const std::wstring& folder, std::vector<DocumentPage>& pages);

// What the host hands over for a page.
struct PageContent {
    std::string bytes;  // a text page's text in the ANSI code page, else the file's bytes
    // A text page whose text the code page cannot hold, or that holds a NUL, is handed as one
    // that needs conversion: `bytes` is empty, its whole text is `wide`, and the conversion
    // service hands that to the plug-in.
    bool needsConversion = false;
    HandedText wide;
    std::string note;  // what the reader should know; on failure, why the page was not read
};

// Reads the content the host hands over for a page. Its buffers are made once and serve every
// page it reads: one made afresh for each page cost more than the reading of a small page
// itself.
class PageReader {
public:
    PageReader();

    // A text page is read by a UTF-16 byte order mark, else as UTF-8 (a byte order mark
    // dropped), else as UTF-8 still when only a few of its bytes are bad (each one U+FFFD),
    // else in code page 1251; the note says which of the last two. A lone CR in it is a line
    // end. The other kinds are the file's bytes. False, with the reason in the note, when the
    // file cannot be read or is no file (a pipe or a device, which are never read, so that
    // nothing waits on them).
    bool Read(const DocumentPage& page, PageContent& content);

private:
    static constexpr size_t kPieceSize = 1024 * 1024;
    std::string buffer_;  // one piece of a file's bytes
    std::wstring wide_;   // that piece's text in UTF-16, on the way to the ANSI code page
};
