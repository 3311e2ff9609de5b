#pragma once
#include <windows.h>

#include "framework/CString.h"

// Rules for the output path as the user typed it, applied before the dialog looks it up. The
// path is in the given code page (the plug-in passes CP_ACP); every scan steps over trail
// bytes, so that a trail byte 0x5C is never taken for a separator.

// False when Windows takes the path for no file of that name: its last component is a device
// name (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1-COM9, LPT1-LPT9, and COM and LPT with a
// superscript 1, 2 or 3, in any case, alone or before an extension, spaces and dots before the
// extension or at the end included), or it is in the device or raw namespace (\\.\ or \\?\),
// or it holds a character no name may hold (< > " | ? * or a control character), or a colon
// anywhere but right after a leading drive letter.
bool IsAllowedFileName(const char* path, UINT codePage);

// The path that the existence and folder tests look at: a path with a "." or ".." component,
// and a drive-relative one ("C:out.txt"), is resolved (GetFullPathName), so that the tests see
// the folder that will be written; any other path, a bare name included, is taken as typed.
CString PathToCheck(const char* path, UINT codePage);
