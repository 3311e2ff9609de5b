// The start and end of an export pass: the options dialog and the output file at the start,
// closing the file and showing the result at the end.
#include <windows.h>

#include <memory>

#include "OutputFile.h"
#include "ReplacedCharacters.h"
#include "ResultFileShow.h"
#include "framework/MessageBox.h"
#include "host/EntryPointGuard.h"
#include "host/EntryPoints.h"
#include "host/HostServices.h"
#include "res/resource.h"
#include "settings/ExportSettings.h"
#include "ui/ExportOptionsDialog.h"

namespace {

constexpr UINT kOutputFileMode =
    CStdioFile::modeCreate | CStdioFile::modeWrite | CStdioFile::typeText;

// Runs the dialog, saves the settings and opens the output file for the host to hand to
// every page. A cancelled dialog or a file that will not open cancels the pass.
int StartPass(TreePassInfo& pass)
{
    StartCountingReplacedCharacters();
    CString path;
    ExportOptionsDialog dialog(path, nullptr);
    dialog.SetMainWindowSource(&HostServices::GetMainWnd);
    if (dialog.DoModal() != IDOK) {
        pass.proceed = 0;
        return 1;
    }
    // Saved before the file opens, so the choices are kept even when it will not open.
    GetExportSettings().SaveToRegistry();

    auto file = std::make_unique<CStdioFile>();
    if (!file->Open(path, kOutputFileMode)) {
        CString message;
        if (message.Format(IDS_CANNOT_OPEN_FILE, static_cast<const char*>(path)))
            AfxMessageBox(message, MB_ICONEXCLAMATION);
        pass.proceed = 0;
        return 1;
    }
    StartOutputFile(*file, FileEncodingOf(GetExportSettings()));
    pass.userData = file.release();
    return 1;
}

// Closes the file the start handed out, tells of characters the code page could not hold when
// the file is whole and, if the user asked for it, opens the file with the shell.
int EndPass(TreePassInfo& pass)
{
    if (pass.userData == nullptr)
        return 0;
    std::unique_ptr<CStdioFile> file(static_cast<CStdioFile*>(pass.userData));
    CString shownPath;
    if (GetExportSettings().displayResultFile != 0)
        shownPath = file->GetFilePath();
    bool whole = CloseOutputFile(*file);
    file.reset();
    // After a failed write the count includes pages that never reached the disk.
    if (whole)
        TellReplacedCharacters();
    if (!shownPath.IsEmpty())
        ShowResultFile(HostServices::GetMainWnd(), shownPath);
    return 1;
}

}  // namespace

extern "C" int __cdecl Vel_InitTreePass(TreePassInfo* pass)
{
    if (pass == nullptr)
        return 0;
    int handled = RunEntryPoint([pass] {
        return pass->isStart != 0 ? StartPass(*pass) : EndPass(*pass);
    });
    // A start that failed (out of memory) cancels the pass: a host that looks only at proceed
    // must not run the pages with a userData left from before.
    if (handled == 0 && pass->isStart != 0)
        pass->proceed = 0;
    return handled;
}
