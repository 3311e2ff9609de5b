#pragma once
#include <windows.h>

// Shows the finished output file, owned by the given window. Only a plain-text name goes to
// the shell's "open" verb; any other is shown in Notepad, started by its full path, and so is
// a plain-text file the shell fails to open. A list of what the shell runs or acts on can
// never be complete, so showing an export never acts on the pages' text.
void ShowResultFile(HWND owner, const char* path);

// Whether the shell's "open" verb may show this file: its extension is .txt or .md, in any
// letter case, dots and spaces at the name's end left aside, as Windows leaves them. The path
// is in the given code page.
bool ShellMayOpen(const char* path, UINT codePage);
