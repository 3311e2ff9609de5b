#pragma once
#include <windows.h>

// A modal message box captioned with the application's name and owned by the thread's active
// window, so that a box raised from a dialog is modal to that dialog. Returns the button.
int AfxMessageBox(const char* text, UINT type = MB_OK);
// The same with a text from the resource module's string table; 0 when it has no such string.
int AfxMessageBox(UINT stringId, UINT type = MB_OK);
