#include "ModuleExitList.h"

#include <utility>
#include <vector>

namespace {

struct ExitEntry {
    ModuleExitAction action;
    void* object;
};

std::vector<ExitEntry>& UnloadEntries()
{
    static std::vector<ExitEntry> entries;
    return entries;
}

std::vector<ExitEntry>& ProcessExitEntries()
{
    static std::vector<ExitEntry> entries;
    return entries;
}

void RunNewestFirst(std::vector<ExitEntry>& registered)
{
    std::vector<ExitEntry> entries;
    entries.swap(registered);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        it->action(it->object);
}

}  // namespace

void RegisterModuleExit(ModuleExitAction action, void* object)
{
    UnloadEntries().push_back({action, object});
}

void RegisterProcessExit(ModuleExitAction action, void* object)
{
    ProcessExitEntries().push_back({action, object});
}

void RunModuleExitList(bool processEnding)
{
    if (processEnding) {
        // The lists themselves stay allocated: the process gives its memory back as a whole.
        for (auto it = ProcessExitEntries().rbegin(); it != ProcessExitEntries().rend(); ++it)
            it->action(it->object);
        return;
    }
    ProcessExitEntries().clear();
    RunNewestFirst(UnloadEntries());
}
