// A host that ends its process in the middle of a pass: it loads Kerrow.dll, starts a pass to
// the file its first argument names through the options dialog, hands it one page, and ends
// the process without an end call or an unload. The page is "page", which stays in the
// file's buffer, or as many bytes 'P' as a second argument gives, several buffers' worth.
// Exit code 0 once the page was taken; anything else says which step failed.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "PageRecord.h"
#include "PassTest.h"
#include "TreePassRecord.h"
#include "WindowAutomation.h"
#include "host/EntryPoints.h"
#include "host/ProcAddress.h"
#include "res/resource.h"

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    HMODULE module = LoadLibraryA("Kerrow.dll");
    auto initTreePass = ProcAddress<TreePassProc>(module, "Vel_InitTreePass");
    auto pageProc = ProcAddress<PageProc>(module, "KerrowProc");
    if (initTreePass == nullptr || pageProc == nullptr)
        return 2;
    std::thread person([&] {
        HWND dialog = WaitForOptionsDialog();
        if (dialog == nullptr)
            return;
        TypeText(dialog, IDC_FILE_COMBO, argv[1]);
        PressButton(dialog, IDOK);
    });
    RecordBytes start = TreePassRecord(true, nullptr);
    initTreePass(start.As<TreePassInfo>());
    person.join();
    void* pass = start.Pointer(kPassUserDataOffset);
    if (pass == nullptr)
        return 3;
    PageFields page;
    page.title = "Buffered";
    page.path = "Buffered";
    size_t size = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 0;
    std::string body = size == 0 ? std::string("page") : std::string(size, 'P');
    page.content = body.c_str();
    page.userData = pass;
    RecordBytes record = PageRecord(page);
    if (pageProc(record.As<PageInfo>()) != 1)
        return 4;
    ExitProcess(0);
}
