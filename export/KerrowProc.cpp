#include "PageExport.h"
#include "host/EntryPointGuard.h"
#include "host/EntryPoints.h"

// The per-page procedure of an export pass. userData is the output file that the start of
// the pass handed to the host.
extern "C" int __cdecl KerrowProc(PageInfo* page)
{
    if (page == nullptr || page->size < kPageInfoMinSize)
        return 0;
    return RunEntryPoint([page] {
        if (page->passOver != 0)
            return 1;
        if (page->userData == nullptr)
            return 0;
        auto& file = *static_cast<CStdioFile*>(page->userData);
        // Once a write has failed nothing more reaches the file: no page of the pass is asked
        // for or converted for nothing.
        if (file.HasError())
            return 1;
        if (PageKindIsExported(page->pageKind, GetExportSettings()))
            ExportPage(*page, file);
        return 1;
    });
}
