// The start and end of an export pass: the options dialog and the output file at the start,
// closing the file and showing the result at the end.
#include <windows.h>

#include <memory>

#include "OutputFile.h"
#include "PassCountNotice.h"
#include "PassTable.h"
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

// Runs the dialog, saves the settings and opens the output file; the host hands the pass's
// number to every page. A cancelled dialog or a file that will not open cancels the pass.
int StartPass(TreePassInfo& pass)
{
    CString path;
    ExportOptionsDialog dialog(path, nullptr);
    dialog.SetMainWindowSource(&HostServices::GetMainWnd);
    if (dialog.DoModal() != IDOK) {
        pass.proceed = 0;
        return 1;
    }
    // Saved before the file opens, so the choices are kept even when it will not open.
    GetExportSettings().SaveToRegistry();

    auto started = std::make_unique<ExportPass>();
    started->options = PassOptionsOf(GetExportSettings());
    if (!started->file.Open(path, kOutputFileMode)) {
        CString message;
        if (message.Format(IDS_CANNOT_OPEN_FILE, static_cast<const char*>(path)))
            AfxMessageBox(message, MB_ICONEXCLAMATION);
        pass.proceed = 0;
        return 1;
    }
    StartOutputFile(started->file, started->options.encoding);
    void* number = AddPass(std::move(started));
    if (number == nullptr) {
        pass.proceed = 0;
        return 1;
    }
    pass.userData = number;
    return 1;
}

// Closes the pass's file, tells of pages left out and characters the code page could not hold
// when the file is whole and, if the user asked for it, opens the file with the shell. An end
// called from inside one of the pass's own pages is refused: the page still writes into the
// file, and the host's real end closes it later.
int EndPass(TreePassInfo& pass)
{
    ExportPass* open = FindPass(pass.userData);
    if (open == nullptr || open->runningPages > 0)
        return 0;
    // Out of the table first: a call from inside the boxes below finds the pass ended.
    std::unique_ptr<ExportPass> ended = TakePass(pass.userData);
    CString shownPath;
    if (ended->options.displayResultFile)
        shownPath = ended->file.GetFilePath();
    // After a failed write the counts include pages that never reached the disk.
    if (CloseOutputFile(ended->file)) {
        TellPassCount(IDS_PAGES_NOT_CONVERTED, ended->unconvertedPages);
        TellPassCount(IDS_CHARACTERS_REPLACED, ended->replacedCharacters);
    }
    ended.reset();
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
