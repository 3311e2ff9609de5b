#include "ModuleExitList.h"

#include <vector>

namespace {

struct ExitEntry {
    ModuleExitAction action;
    void* object;
};

struct ExitLists {
    std::vector<ExitEntry> unload;
    std::vector<ExitEntry> processExit;
};

// Held by a plain pointer, so that no destructor of the runtime frees the lists when the
// process ends: another thread may have been stopped inside the heap.
ExitLists*& Lists()
{
    static ExitLists* lists = nullptr;
    return lists;
}

ExitLists& ListsToAddTo()
{
    if (Lists() == nullptr)
        Lists() = new ExitLists();
    return *Lists();
}

bool running = false;

void RunNewestFirst(const std::vector<ExitEntry>& entries)
{
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        it->action(it->object);
}

}  // namespace

void RegisterModuleExit(ModuleExitAction action, void* object)
{
    ListsToAddTo().unload.push_back({action, object});
}

void RegisterProcessExit(ModuleExitAction action, void* object)
{
    ListsToAddTo().processExit.push_back({action, object});
}

void RunModuleExitList(bool processEnding)
{
    ExitLists* lists = Lists();
    if (lists == nullptr)
        return;
    running = true;
    if (processEnding) {
        // Nothing is freed: the process gives its memory back as a whole.
        RunNewestFirst(lists->processExit);
    } else {
        Lists() = nullptr;
        RunNewestFirst(lists->unload);
        delete lists;
    }
    running = false;
}

bool ModuleExitListRunning()
{
    return running;
}
