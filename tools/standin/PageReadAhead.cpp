#include "PageReadAhead.h"

#include <exception>
#include <new>
#include <string>
#include <utility>

PageReadAhead::PageReadAhead(const std::vector<DocumentPage>& pages)
    : pages_(pages), readers_(kReaders), slots_(kAheadPages)
{
    for (PageReader& reader : readers_)
        threads_.emplace_back([this, &reader] { Run(reader); });
}

PageReadAhead::~PageReadAhead()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

bool PageReadAhead::NextMayBeRead() const
{
    if (nextToRead_ >= pages_.size() || nextToRead_ >= nextToTake_ + kAheadPages)
        return false;
    return heldBytes_ == 0 || heldBytes_ + pages_[nextToRead_].size <= kAheadBytes;
}

void PageReadAhead::Run(PageReader& reader)
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] {
            return stopping_ || nextToRead_ >= pages_.size() || NextMayBeRead();
        });
        if (stopping_ || nextToRead_ >= pages_.size())
            return;
        size_t index = nextToRead_++;
        heldBytes_ += pages_[index].size;
        lock.unlock();
        PageContent content;
        bool read = false;
        bool outOfMemory = false;
        // Nothing may leave a reader's thread: an exception there would end the process
        // without the end of the pass, and the pages already handed over would be lost.
        try {
            read = reader.Read(pages_[index], content);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        } catch (const std::exception& failure) {
            content = PageContent();
            content.note = std::string("cannot read the file: ") + failure.what();
        } catch (...) {
            content = PageContent();
            content.note = "cannot read the file";
        }
        lock.lock();
        Slot& slot = slots_[index % kAheadPages];
        slot.read = read;
        slot.outOfMemory = outOfMemory;
        slot.content = std::move(content);
        slot.ready = true;
        changed_.notify_all();
    }
}

bool PageReadAhead::TakeNext(PageContent& content)
{
    std::unique_lock<std::mutex> lock(mutex_);
    heldBytes_ -= takenBytes_;
    takenBytes_ = 0;
    changed_.notify_all();
    Slot& slot = slots_[nextToTake_ % kAheadPages];
    changed_.wait(lock, [&slot] { return slot.ready; });
    takenBytes_ = pages_[nextToTake_].size;
    ++nextToTake_;
    bool read = slot.read;
    bool outOfMemory = slot.outOfMemory;
    content = std::move(slot.content);
    slot = Slot();
    changed_.notify_all();
    lock.unlock();
    if (outOfMemory)
        throw std::bad_alloc();
    return read;
}
