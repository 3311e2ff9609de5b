#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "HandedText.h"
#include "host/HostRecords.h"

// One page of a document folder, as the host hands it to the plug-in. The tree is walked up
// front with names and kinds only; a page's content is read when its turn comes.
struct DocumentPage {
    std::string title;  // ANSI: the entry's name (composed) without its extension
    std::string path;   // ANSI: the titles from the top joined with '\'
    std::wstring file;  // the file the host reads; empty for a folder and a page of other kinds
    uint64_t size = 0;  // the bytes the host reads, as the walk listed the file
    int32_t kind = kTextPage;  // .rtf formatted text, .html and .htm web pages, other files other
    bool needsConversion = false;
    size_t titleCharactersReplaced = 0;  // of the entry's name, which the code page lacks
    std::string unreadable;  // why the walk could not read the page (a folder it cannot list)
    std::string note;        // what the walk tells of a page it hands over (a link not followed)
};

// The pages of a document folder, depth first: every entry is a page, sorted by name, and a
// sub-folder is a page without text whose children are its entries. A sub-folder that cannot
// be listed is a page whose `unreadable` says why. A folder reached again on the walk's way
// down (a link to a folder above it) is a page whose children are not walked, so that the walk
// ends. A file that is `leftOut` itself (the export's own output, under any name or link) is
// no page. Pages of other kinds are never read: their content is empty. False when the folder
// cannot be read.
bool WalkDocument(const std::wstring& folder, std::vector<DocumentPage>& pages,
                  const std::wstring& leftOut = std::wstring());

// What the host hands over for a page.
struct PageContent {
    std::string bytes;  // a text page's text in the ANSI code page, else the file's bytes
    // A text page whose text the code page cannot hold, or that holds a NUL, is handed as one
    // that needs conversion: `bytes` is empty, its whole text is `wide`, and the conversion
    // service hands that to the plug-in.
    bool needsConversion = false;
    HandedText wide;
    // A formatted or web page is converted as it is read, ahead of the plug-in's request:
    // `bytes` is empty, `wide` holds the page's plain text (nothing when it could not be
    // converted), `conversionNote` what the conversion tells, and
    // `conversionOutOfMemory` that memory ran short for it (the request then fails as it would
    // have failed converting then).
    bool converted = false;
    bool conversionOutOfMemory = false;
    std::string conversionNote;
    std::string note;  // what the reader should know; on failure, why the page was not read
    // How many pieces of the file were read at once, each on a thread of its own: several for
    // a large UTF-8 text page whose every piece the ANSI code page holds and for a large web
    // or formatted page whose pieces held, 1 for a page read as one (a large page too, when a
    // piece of it was not), 0 when no file was read.
    size_t piecesReadAtOnce = 0;
};

// Reads the content the host hands over for a page. Its buffers are made once and serve every
// page it reads: one made afresh for each page cost more than the reading of a small page
// itself.
class PageReader {
public:
    PageReader();

    // The largest file the host reads: a 32-bit process cannot hold a page much larger, and
    // a larger one is told and skipped instead of failing the pass.
    static constexpr uint64_t kLargestPage = 1024 * 1024 * 1024;

    // A text page is read by a UTF-16 byte order mark, else as UTF-8 (a byte order mark
    // dropped), else as UTF-8 still when only a few of its bytes are bad (each one U+FFFD),
    // else in code page 1251; the note says which of the last two. A lone CR in it is a line
    // end. Formatted and web pages are converted to their plain text (see PageContent). False, with the reason in the note, when the file cannot be read, is
    // larger than kLargestPage, or is no file (a pipe or a device, which are never read, so
    // that nothing waits on them).
    bool Read(const DocumentPage& page, PageContent& content);

private:
    static constexpr size_t kPieceSize = 1024 * 1024;
    std::string buffer_;  // one piece of a file's bytes
    std::wstring wide_;   // that piece's text in UTF-16, on the way to the ANSI code page
};
