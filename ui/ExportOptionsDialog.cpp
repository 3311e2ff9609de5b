#include "ExportOptionsDialog.h"

#include <cderr.h>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "framework/CComboBox.h"
#include "framework/CFileDialog.h"
#include "framework/CFileFind.h"
#include "framework/MessageBox.h"
#include "framework/ModuleState.h"
#include "res/resource.h"
#include "settings/OptionTable.h"
#include "ui/TypedPath.h"

namespace {

// A drive ("C:") or a share ("\\server\share"), as the folder of a path is left once its
// trailing separator is dropped: a file search never finds such a folder itself.
bool IsRootFolder(std::string_view folder)
{
    if (folder.size() == 2 && folder[1] == ':')
        return true;
    if (folder.substr(0, 2) != "\\\\")
        return false;
    size_t separator = folder.find('\\', 2);
    return separator != std::string_view::npos && separator > 2 &&
           separator + 1 < folder.size() &&
           folder.find('\\', separator + 1) == std::string_view::npos;
}

// The Save-As dialog for the output file, started from this name, offering Markdown files or
// text files. True, with the chosen full path, when the user chose one.
bool AskForSaveAsPath(HWND owner, const char* startName, bool markdown, CString& chosen)
{
    CString filter;
    filter.LoadString(markdown ? IDS_MARKDOWN_FILE_FILTER : IDS_FILE_FILTER);
    CFileDialog dialog(false, markdown ? "md" : "txt", startName, OFN_HIDEREADONLY, filter,
                       owner);
    if (dialog.DoModal() != IDOK)
        return false;
    chosen = dialog.GetPathName();
    return true;
}

}  // namespace

ExportOptionsDialog::ExportOptionsDialog(CString& path, HWND parent)
    : CDialog(IDD_EXPORT_OPTIONS, parent), path(path), options(GetExportSettings())
{
}

void ExportOptionsDialog::DoDataExchange(CDataExchange& exchange)
{
    for (const OptionRow& option : kOptionTable) {
        if (option.radioGroup)
            DDX_Radio(exchange, option.controlId, options.*option.member);
        else
            DDX_Check(exchange, option.controlId, options.*option.member);
    }
}

BOOL ExportOptionsDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    HICON icon = LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_KERROW));
    SendMessageA(GetSafeHwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(GetSafeHwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    FillFromList();
    return TRUE;
}

bool ExportOptionsDialog::OnCommand(int id, int notification)
{
    if (id != IDC_BROWSE || notification != BN_CLICKED)
        return false;
    OnBrowse();
    return true;
}

void ExportOptionsDialog::OnBrowse()
{
    UpdateData(DataDirection::kSave);
    CComboBox combo(GetDlgItem(IDC_FILE_COMBO));
    CString chosen;
    bool markdown = options.markdownOutput != 0;
    bool picked = AskForSaveAsPath(GetSafeHwnd(), combo.GetWindowText(), markdown, chosen);
    // The system refuses some starting names (with "<" or "|", or in a folder it cannot take)
    // without showing the dialog at all: it is opened once more with no name.
    if (!picked && CommDlgExtendedError() == FNERR_INVALIDFILENAME)
        picked = AskForSaveAsPath(GetSafeHwnd(), "", markdown, chosen);
    if (!picked)
        return;
    combo.SetWindowText(chosen);
    CString row;
    for (int i = 0; i < combo.GetCount(); ++i) {
        combo.GetLBText(i, row);
        if (row.CompareNoCase(chosen) == 0)
            return;
    }
    combo.AddString(chosen);
}

void ExportOptionsDialog::OnOK()
{
    UpdateData(DataDirection::kSave);
    path = CComboBox(GetDlgItem(IDC_FILE_COMBO)).GetWindowText();
    if (path.IsEmpty()) {
        AfxMessageBox(IDS_CHOOSE_EXPORT_FILE, MB_OK);
        return;
    }
    CString message;
    if (!IsAllowedFileName(path, CP_ACP)) {
        message.Format(IDS_INVALID_FILE_NAME, static_cast<const char*>(path));
        AfxMessageBox(message, MB_ICONEXCLAMATION);
        return;
    }
    // The messages show the path as typed, even where the tests look at it resolved.
    CString checked = PathToCheck(path, CP_ACP);
    if (FileExists(checked)) {
        message.Format(IDS_OVERWRITE_FILE, static_cast<const char*>(path));
        if (AfxMessageBox(message, MB_ICONQUESTION | MB_OKCANCEL) == IDCANCEL)
            return;
    } else if (!ParentFolderExists(checked)) {
        message.Format(IDS_PATH_MISSING, static_cast<const char*>(path));
        AfxMessageBox(message, MB_ICONEXCLAMATION);
        return;
    }
    static_cast<ExportOptions&>(GetExportSettings()) = options;
    CDialog::OnOK();
}

void ExportOptionsDialog::OnDestroy()
{
    CollectIntoList();
    CDialog::OnDestroy();
}

void ExportOptionsDialog::FillFromList()
{
    CComboBox combo(GetDlgItem(IDC_FILE_COMBO));
    for (const CString& name : GetExportSettings().recentFiles)
        combo.AddString(name);
}

void ExportOptionsDialog::CollectIntoList()
{
    RecentFileList& list = GetExportSettings().recentFiles;
    list.Clear();
    CComboBox combo(GetDlgItem(IDC_FILE_COMBO));
    CString row;
    for (int i = 0; i < combo.GetCount(); ++i) {
        combo.GetLBText(i, row);
        if (!row.IsEmpty())
            list.AddUnique(row);
    }
    CString typed = combo.GetWindowText();
    if (!typed.IsEmpty())
        list.AddUnique(typed);
}

bool FileExists(const char* path)
{
    CFileFind finder;
    if (!finder.FindFile(path))
        return false;
    finder.FindNextFile();
    return !finder.IsDots() && !finder.MatchesMask(FILE_ATTRIBUTE_DIRECTORY);
}

bool ParentFolderExists(const char* path)
{
    // No part can be longer than the whole path, so buffers of its length hold any of them.
    size_t room = std::strlen(path) + 1;
    std::vector<char> drive(room < _MAX_DRIVE ? _MAX_DRIVE : room);
    std::vector<char> directory(room < _MAX_DIR ? _MAX_DIR : room);
    _splitpath(path, drive.data(), directory.data(), nullptr, nullptr);
    CString folder(drive.data());
    folder += directory.data();
    // Drop the trailing separator; a bare file name leaves nothing to look up.
    folder = folder.Left(folder.GetLength() - 1);
    if (folder.IsEmpty())
        return false;
    if (IsRootFolder(folder.View())) {
        CString root = folder;
        root += '\\';
        DWORD attributes = GetFileAttributesA(root);
        return attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(folder, &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
