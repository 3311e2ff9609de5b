#include "ModuleExitList.h"

#include <utility>
#include <vector>

namespace {

struct ExitEntry {
    ModuleExitAction action;
    void* object;
};

std::vector<ExitEntry>& ExitEntries()
{
    static std::vector<ExitEntry> entries;
    return entries;
}

}  // namespace

void RegisterModuleExit(ModuleExitAction action, void* object)
{
    ExitEntries().push_back({action, object});
}

void RunModuleExitList()
{
    std::vector<ExitEntry> entries;
    entries.swap(ExitEntries());
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        it->action(it->object);
}
