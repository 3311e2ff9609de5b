#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "DocumentTree.h"
#include "SlimLock.h"

// Reads a pass's pages ahead of the plug-in, on threads of its own, and hands them over in
// their order: the reading and decoding of the next pages goes on while the plug-in and the
// host's converters work on this one. (The Wine server's requests for a file's opening, reading
// and closing, most of a small page's cost, are served one at a time whatever the number of
// readers.) It holds at most kAheadPages pages and about kAheadBytes of their texts ahead; a
// page larger than that is read only when no other is held, so that a large document still
// costs about its largest page. A page counts what it holds once read: its text in the ANSI
// code page, or its UTF-16 text, which may be twice its file; while it is read, what its
// reading will hold at most (see BytesHeldOnceRead). Pages of other kinds, never read, hold
// nothing.
class PageReadAhead {
public:
    // How a page is read on a reader's thread, several at once.
    using ReadPage = std::function<bool(const DocumentPage& page, PageContent& content)>;

    // `pages` must outlive the object. Each thread reads with a PageReader of its own, or with
    // `read` when it is given.
    explicit PageReadAhead(const std::vector<DocumentPage>& pages, ReadPage read = ReadPage());
    // Stops the readers once their current pages are read; pages not taken are dropped.
    ~PageReadAhead();
    PageReadAhead(const PageReadAhead&) = delete;
    PageReadAhead& operator=(const PageReadAhead&) = delete;

    // The next page's content, as PageReader::Read gives it, waiting until it is read; the
    // page taken before it no longer counts as held. Called at most once for every page.
    // Throws std::bad_alloc when its reader ran out of memory; no other exception of a reader
    // leaves it (the page is then unreadable, and its note says why).
    bool TakeNext(PageContent& content);

private:
    static constexpr size_t kReaders = 4;
    static constexpr size_t kAheadPages = 64;
    static constexpr uint64_t kAheadBytes = 16 * 1024 * 1024;

    struct Slot {
        bool ready = false;
        bool read = false;
        bool outOfMemory = false;
        uint64_t heldBytes = 0;
        PageContent content;
    };

    void Run(size_t thread);
    bool NextMayBeRead() const;
    // What a page's reading holds at most before its text's length is known: a formatted or
    // web page's block holds two bytes for each byte of its file until its text is cut to its
    // length; a text page, its file's size in the ANSI code page.
    static uint64_t BytesHeldOnceRead(const DocumentPage& page);

    const std::vector<DocumentPage>& pages_;
    ReadPage read_;
    std::vector<PageReader> readers_;
    std::vector<Slot> slots_;  // page i in slot i % kAheadPages
    SlimLock lock_;
    SlimCondition pageReady_;  // the page TakeNext waits for is read
    SlimCondition roomFreed_;  // a page was taken, or held less than was counted for it
    size_t nextToRead_ = 0;
    size_t nextToTake_ = 0;
    uint64_t heldBytes_ = 0;   // of the pages being read, read and not taken, or taken last
    uint64_t takenBytes_ = 0;  // of the page taken last
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
