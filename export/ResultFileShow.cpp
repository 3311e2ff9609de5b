#include "ResultFileShow.h"

#include <shellapi.h>

#include <string_view>

#include "framework/CString.h"
#include "framework/MultiByteStep.h"

namespace {

constexpr std::string_view kShownByShell[] = {".txt", ".md"};
// ShellExecute's results up to this one are failures.
constexpr INT_PTR kLastShellFailure = 32;

// The extension with its dot, or nothing, stepping over trail bytes. Windows drops dots and
// spaces at a name's end, so "notes.txt. " is a .txt file.
std::string_view ExtensionOf(std::string_view path, UINT codePage)
{
    size_t end = path.find_last_not_of(". ");
    if (end == std::string_view::npos)
        return {};
    path = path.substr(0, end + 1);
    size_t dot = std::string_view::npos;
    for (size_t at = 0; at < path.size(); at += CharacterLengthAt(path, at, codePage)) {
        if (path[at] == '.')
            dot = at;
        else if (path[at] == '\\' || path[at] == '/')
            dot = std::string_view::npos;
    }
    return dot == std::string_view::npos ? std::string_view() : path.substr(dot);
}

bool SameAsciiNoCase(std::string_view left, std::string_view right)
{
    if (left.size() != right.size())
        return false;
    for (size_t i = 0; i < left.size(); ++i) {
        char a = left[i], b = right[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// Notepad of the system folder, or of the Windows folder: a bare "notepad.exe" would be
// looked up in the host's own folder and the current folder first.
CString NotepadPath()
{
    char folder[MAX_PATH] = {};
    UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        length = GetWindowsDirectoryA(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return CString();
    CString path(folder);
    if (folder[length - 1] != '\\')
        path += '\\';
    path += "notepad.exe";
    return path;
}

void ShowInNotepad(HWND owner, const char* path)
{
    CString notepad = NotepadPath();
    if (notepad.IsEmpty())
        return;
    CString quoted("\"");
    quoted += path;
    quoted += '"';
    ShellExecuteA(owner, "open", notepad, quoted, nullptr, SW_SHOW);
}

}  // namespace

bool ShellMayOpen(const char* path, UINT codePage)
{
    std::string_view extension = ExtensionOf(path, codePage);
    for (std::string_view shown : kShownByShell) {
        if (SameAsciiNoCase(extension, shown))
            return true;
    }
    return false;
}

void ShowResultFile(HWND owner, const char* path)
{
    if (ShellMayOpen(path, CP_ACP)) {
        auto result = reinterpret_cast<INT_PTR>(
            ShellExecuteA(owner, "open", path, nullptr, nullptr, SW_SHOW));
        if (result > kLastShellFailure)
            return;
    }
    ShowInNotepad(owner, path);
}
