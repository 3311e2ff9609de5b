/*
 * Keeps the open passes in a vector sorted by number and gives the host that number in place of a
 * pointer. FindPass lends a pass and leaves it in the table, while TakePass removes it and passes
 * on ownership. The list is made on first use and registered then for the write-out at process
 * end.
 */
#include "PassTable.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "framework/ModuleExitList.h"

namespace {

struct OpenPass {
    uintptr_t number;
    std::unique_ptr<ExportPass> pass;
};

// Entries in the order of their numbers, which only grow. A pass is held by its own
// allocation, so adding or removing an entry never moves a pass a running page uses.
struct PassList {
    std::vector<OpenPass> open;
    uintptr_t lastNumber = 0;
};

void WriteOutAtProcessEnd(void* registered)
{
    for (OpenPass& entry : static_cast<PassList*>(registered)->open)
        entry.pass->file.Flush();
}

PassList& Passes()
{
    static PassList* passes = [] {
        PassList* created = NewModuleObject<PassList>();
        RegisterProcessExit(&WriteOutAtProcessEnd, created);
        return created;
    }();
    return *passes;
}

std::vector<OpenPass>::iterator Find(std::vector<OpenPass>& open, void* number)
{
    auto wanted = reinterpret_cast<uintptr_t>(number);
    // Gives the first entry not below the wanted number: with 1, 3 and 4 open, 2 lands on 3, and
    // the comparison below turns that into "not found".
    auto found = std::lower_bound(open.begin(), open.end(), wanted,
                                  [](const OpenPass& entry, uintptr_t n) { return entry.number < n; });
    return found != open.end() && found->number == wanted ? found : open.end();
}

}  // namespace

void* AddPass(std::unique_ptr<ExportPass> pass)
{
    PassList& passes = Passes();
    // One more would wrap to 0, which the host would see as null.
    if (passes.lastNumber == UINTPTR_MAX)
        return nullptr;
    passes.open.push_back({passes.lastNumber + 1, std::move(pass)});
    ++passes.lastNumber;
    return reinterpret_cast<void*>(passes.lastNumber);
}

ExportPass* FindPass(void* number)
{
    std::vector<OpenPass>& open = Passes().open;
    auto found = Find(open, number);
    return found != open.end() ? found->pass.get() : nullptr;
}

std::unique_ptr<ExportPass> TakePass(void* number)
{
    std::vector<OpenPass>& open = Passes().open;
    auto found = Find(open, number);
    if (found == open.end())
        return nullptr;
    // Moved out first, as erase destroys the entry with whatever it still holds.
    std::unique_ptr<ExportPass> pass = std::move(found->pass);
    open.erase(found);
    return pass;
}
