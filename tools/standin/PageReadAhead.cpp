/*
 * Reader threads claim pages in order under one lock, read them with the lock released and leave
 * each result in a ring of slots, from which TakeNext moves them out in the same order.
 * NextMayBeRead holds the readers back by the slots free and the bytes held. A page counts by an
 * estimate while it is read, then by what it really holds until the TakeNext call after its own.
 */
#include "PageReadAhead.h"

#include <exception>
#include <new>
#include <string>
#include <utility>

namespace {

// The bytes a page's content holds once read: its ANSI text's block and its UTF-16 text.
uint64_t HeldBytes(const PageContent& content)
{
    return content.bytes.capacity() + content.wide.View().size() * sizeof(wchar_t);
}

}  // namespace

// read_ is declared before readers_, so it already holds the moved function when it is tested
// here.
PageReadAhead::PageReadAhead(const std::vector<DocumentPage>& pages, ReadPage read)
    : pages_(pages), read_(std::move(read)), readers_(read_ ? 0 : kReaders), slots_(kAheadPages)
{
    for (size_t thread = 0; thread < kReaders; ++thread)
        threads_.emplace_back([this, thread] { Run(thread); });
}

PageReadAhead::~PageReadAhead()
{
    {
        // Set under the lock, so that a reader about to wait cannot miss the stop.
        std::lock_guard<SlimLock> lock(lock_);
        stopping_ = true;
    }
    roomFreed_.WakeAll();
    for (std::thread& thread : threads_)
        thread.join();
}

uint64_t PageReadAhead::BytesHeldOnceRead(const DocumentPage& page)
{
    bool converted = page.kind == kFormattedTextPage || page.kind == kWebPage;
    return converted ? 2 * page.size : page.size;
}

bool PageReadAhead::NextMayBeRead() const
{
    // Keeps two pages out of one slot: while page 10 is next to be taken, page 73 may be read, but
    // page 74 would share slot 10.
    if (nextToRead_ >= pages_.size() || nextToRead_ >= nextToTake_ + kAheadPages)
        return false;
    // A page over the byte limit passes only at zero: a 10 MiB web page counts 20 MiB against 16
    // MiB. Without this case TakeNext would wait for it forever.
    return heldBytes_ == 0 ||
           heldBytes_ + BytesHeldOnceRead(pages_[nextToRead_]) <= kAheadBytes;
}

void PageReadAhead::Run(size_t thread)
{
    std::unique_lock<SlimLock> lock(lock_);
    for (;;) {
        roomFreed_.Wait(lock, [this] {
            return stopping_ || nextToRead_ >= pages_.size() || NextMayBeRead();
        });
        if (stopping_ || nextToRead_ >= pages_.size())
            return;
        size_t index = nextToRead_++;
        uint64_t counted = BytesHeldOnceRead(pages_[index]);
        heldBytes_ += counted;
        lock.unlock();
        PageContent content;
        bool read = false;
        bool outOfMemory = false;
        // Nothing may leave a reader's thread: an exception there would end the process
        // without the end of the pass, and the pages already handed over would be lost.
        try {
            read = read_ ? read_(pages_[index], content)
                         : readers_[thread].Read(pages_[index], content);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        } catch (const std::exception& failure) {
            content = PageContent();
            content.note = std::string("cannot read the file: ") + failure.what();
        } catch (...) {
            content = PageContent();
            content.note = "cannot read the file";
        }
        uint64_t held = HeldBytes(content);
        lock.lock();
        heldBytes_ = heldBytes_ - counted + held;
        Slot& slot = slots_[index % kAheadPages];
        slot.read = read;
        slot.outOfMemory = outOfMemory;
        slot.heldBytes = held;
        slot.content = std::move(content);
        slot.ready = true;
        // Only the page next in order is waited for; the others are taken without a wait.
        if (index == nextToTake_)
            pageReady_.WakeOne();
        if (held < counted)
            roomFreed_.WakeAll();
    }
}

bool PageReadAhead::TakeNext(PageContent& content)
{
    std::unique_lock<SlimLock> lock(lock_);
    // The caller worked on the last page's content until this call, so its bytes are given back
    // only now.
    if (takenBytes_ > 0) {
        heldBytes_ -= takenBytes_;
        takenBytes_ = 0;
        roomFreed_.WakeAll();
    }
    Slot& slot = slots_[nextToTake_ % kAheadPages];
    pageReady_.Wait(lock, [&slot] { return slot.ready; });
    takenBytes_ = slot.heldBytes;
    ++nextToTake_;
    bool read = slot.read;
    bool outOfMemory = slot.outOfMemory;
    content = std::move(slot.content);
    // Clears ready, or the page 64 later would seem read before its reader filled the slot.
    slot = Slot();
    roomFreed_.WakeAll();
    lock.unlock();
    if (outOfMemory)
        throw std::bad_alloc();
    return read;
}
