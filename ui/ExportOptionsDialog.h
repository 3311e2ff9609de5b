#pragma once
#include "framework/CString.h"
#include "framework/CDialog.h"
#include "settings/ExportSettings.h"

// The modal dialog at the start of an export: the output file, typed, picked from the recent
// files or browsed for, and the six options. On OK it checks the path, writes the options
// into the settings and the path into the caller's string; whenever it closes it rebuilds the
// recent-file list from its combo box.
class ExportOptionsDialog : public CDialog {
public:
    ExportOptionsDialog(CString& path, HWND parent);

    CString& path;
    // The options as the controls show them; the settings take them on OK.
    ExportOptions options;

protected:
    void DoDataExchange(CDataExchange& exchange) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id, int notification) override;
    void OnDestroy() override;

private:
    void OnBrowse();
    void FillFromList();
    void CollectIntoList();
};

// True when the path names an existing file; a directory does not count.
bool FileExists(const char* path);
// True when the folder part of the path names an existing directory, a drive's or a share's
// root included. A bare file name has no folder part, so the test fails for it.
bool ParentFolderExists(const char* path);
