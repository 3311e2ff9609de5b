#include "PageExport.h"
#include "PassTable.h"
#include "host/EntryPointGuard.h"
#include "host/EntryPoints.h"

namespace {

// Marks a page of the pass as running for as long as its call lasts.
class RunningPage {
public:
    explicit RunningPage(ExportPass& pass) : pass_(pass) { ++pass_.runningPages; }
    ~RunningPage() { --pass_.runningPages; }
    RunningPage(const RunningPage&) = delete;
    RunningPage& operator=(const RunningPage&) = delete;

private:
    ExportPass& pass_;
};

}  // namespace

// The per-page procedure of an export pass. userData is the number of the pass that the start
// handed to the host; a number that names no open pass is refused like a missing one.
extern "C" int __cdecl KerrowProc(PageInfo* page)
{
    if (page == nullptr || page->size < kPageInfoMinSize)
        return 0;
    return RunEntryPoint([page] {
        if (page->passOver != 0)
            return 1;
        ExportPass* pass = FindPass(page->userData);
        if (pass == nullptr)
            return 0;
        // Once a write has failed nothing more reaches the file: no page of the pass is asked
        // for or converted for nothing.
        if (pass->file.HasError())
            return 1;
        if (PageKindIsExported(page->pageKind, pass->options)) {
            RunningPage running(*pass);
            ExportPage(*page, *pass);
        }
        return 1;
    });
}
