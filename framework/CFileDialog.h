#pragma once
#include <windows.h>
#include <commdlg.h>

#include "CString.h"

// The system's Open or Save As dialog. The filter is written as "name|pattern|...||".
class CFileDialog {
public:
    CFileDialog(bool openFileDialog, const char* defaultExtension, const char* fileName,
                DWORD flags, const char* filter, HWND parent);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK when the user chose a file, IDCANCEL otherwise.
    INT_PTR DoModal();
    CString GetPathName() const { return fileName_; }

private:
    bool openFileDialog_;
    CString defaultExtension_;
    CString fileName_;
    CString filter_;  // NUL-separated, as the system takes it
    DWORD flags_;
    HWND parent_;
};
