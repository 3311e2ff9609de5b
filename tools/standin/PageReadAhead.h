#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "DocumentTree.h"

// Reads a pass's pages ahead of the plug-in, on threads of its own, and hands them over in
// their order: the reading and decoding of the next pages goes on while the plug-in and the
// host's converters work on this one. (The Wine server's requests for a file's opening, reading
// and closing, most of a small page's cost, are served one at a time whatever the number of
// readers.) It holds at most kAheadPages pages and about kAheadBytes of files ahead; a file
// larger than that is read only when no other is held, so that a large document still costs
// about its largest page. Only the bytes a reader reads count: pages of other kinds, never
// read, hold nothing.
class PageReadAhead {
public:
    // `pages` must outlive the object.
    explicit PageReadAhead(const std::vector<DocumentPage>& pages);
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
        PageContent content;
    };

    void Run(PageReader& reader);
    bool NextMayBeRead() const;

    const std::vector<DocumentPage>& pages_;
    std::vector<PageReader> readers_;
    std::vector<Slot> slots_;  // page i in slot i % kAheadPages
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t nextToRead_ = 0;
    size_t nextToTake_ = 0;
    uint64_t heldBytes_ = 0;   // of the files being read, read and not taken, or taken last
    uint64_t takenBytes_ = 0;  // of the file taken last
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
