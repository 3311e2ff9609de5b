/*
 * Runs the system's Open or Save As dialog: the constructor puts the filter into the system's
 * form, and DoModal lends the dialog a buffer that starts with the stored name and keeps the path
 * chosen, so a second run starts from it.
 */
#include "CFileDialog.h"

#include <string>

CFileDialog::CFileDialog(bool openFileDialog, const char* defaultExtension, const char* fileName,
                         DWORD flags, const char* filter, HWND parent)
    : openFileDialog_(openFileDialog),
      defaultExtension_(defaultExtension),
      fileName_(fileName),
      flags_(flags),
      parent_(parent)
{
    std::string separated = filter != nullptr ? filter : "";
    for (char& c : separated) {
        if (c == '|')
            c = '\0';
    }
    // Passed with its length, since the text now holds NULs: "Text|*.txt||" has become two
    // strings, and the NULs of the last two bars end the list.
    filter_ = CString(std::string_view(separated));
}

INT_PTR CFileDialog::DoModal()
{
    // Room for a long path; the name given starts the dialog off.
    constexpr int kBufferSize = 32768;
    CString chosen(fileName_);
    char* buffer = chosen.GetBuffer(kBufferSize);
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = parent_;
    dialog.lpstrFilter = filter_.IsEmpty() ? nullptr : static_cast<const char*>(filter_);
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = buffer;
    dialog.nMaxFile = kBufferSize;
    dialog.lpstrDefExt = defaultExtension_.IsEmpty() ? nullptr
                                                     : static_cast<const char*>(defaultExtension_);
    dialog.Flags = flags_ | OFN_EXPLORER;
    BOOL chose = openFileDialog_ ? GetOpenFileNameA(&dialog) : GetSaveFileNameA(&dialog);
    chosen.ReleaseBuffer();
    if (!chose)
        return IDCANCEL;
    // Reached only after a choice; a cancelled dialog leaves the earlier name in place.
    fileName_ = chosen;
    return IDOK;
}
