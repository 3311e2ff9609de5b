#pragma once
#include <windows.h>

// Shows the finished output file with the shell, owned by the given window. A file that
// Windows runs or acts on when it is opened (a program, a script, a shortcut, a registry file)
// is shown in Notepad instead, so that showing an export never runs the pages' text.
void ShowResultFile(HWND owner, const char* path);
