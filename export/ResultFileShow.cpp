#include "ResultFileShow.h"

#include <shellapi.h>

#include <string_view>

#include "framework/CString.h"

namespace {

// What the shell's "open" runs, whatever PATHEXT says (its default list), and what it acts on
// beside those: applications, scripts, shortcuts, registry and setup files.
constexpr std::string_view kRunWhenOpened =
    ".COM;.EXE;.BAT;.CMD;.VBS;.VBE;.JS;.JSE;.WSF;.WSH;.MSC;"
    ".HTA;.PS1;.REG;.LNK;.SCR;.PIF;.MSI;.CPL;.URL;.INF;.SCF;.JAR";

// The extension with its dot, or nothing. Windows drops dots and spaces at a name's end, so
// "notes.bat. " is a .bat file.
std::string_view ExtensionOf(std::string_view path)
{
    size_t end = path.find_last_not_of(". ");
    if (end == std::string_view::npos)
        return {};
    path = path.substr(0, end + 1);
    size_t dot = path.find_last_of(".\\/");
    if (dot == std::string_view::npos || path[dot] != '.')
        return {};
    return path.substr(dot);
}

bool ListHolds(std::string_view list, std::string_view extension)
{
    while (!list.empty()) {
        size_t separator = list.find(';');
        std::string_view entry = list.substr(0, separator);
        list = separator == std::string_view::npos ? std::string_view()
                                                   : list.substr(separator + 1);
        size_t first = entry.find_first_not_of(' ');
        if (first == std::string_view::npos)
            continue;
        entry = entry.substr(first, entry.find_last_not_of(' ') - first + 1);
        if (CString(entry).CompareNoCase(CString(extension)) == 0)
            return true;
    }
    return false;
}

bool OpeningRunsFile(const char* path)
{
    std::string_view extension = ExtensionOf(path);
    if (extension.empty())
        return false;
    if (ListHolds(kRunWhenOpened, extension))
        return true;
    CString pathExt;
    DWORD length = GetEnvironmentVariableA("PATHEXT", nullptr, 0);
    if (length == 0)
        return false;
    GetEnvironmentVariableA("PATHEXT", pathExt.GetBufferSetLength(static_cast<int>(length)),
                            length);
    pathExt.ReleaseBuffer();
    return ListHolds(pathExt.View(), extension);
}

}  // namespace

void ShowResultFile(HWND owner, const char* path)
{
    if (!OpeningRunsFile(path)) {
        ShellExecuteA(owner, "open", path, nullptr, nullptr, SW_SHOW);
        return;
    }
    CString quoted("\"");
    quoted += path;
    quoted += '"';
    ShellExecuteA(owner, "open", "notepad.exe", quoted, nullptr, SW_SHOW);
}
