#pragma once
#include <windows.h>
#include <oleauto.h>

#include <cstdint>

// Callers of the services that the host executable exports by name. Each looks its service
// up at every call and keeps nothing; a host without the service is no error.
namespace HostServices {

// The host's main window, or null when the host lacks the service. Asked by the start of a
// pass only when the thread has no active window, and by its end to own the shown file.
HWND GetMainWnd();

// Has the host convert page content to plain UTF-16 text into *text. The host's result, or 0
// when it lacks the service.
int32_t ConvertText(const void* content, BSTR* text, int32_t mode);

// Shows the host's question box with a check box whose state is read from and stored back to
// *checkState. True, with the button in *answer, when the host has the service; false, with
// *answer untouched, when it lacks it.
bool MessageBoxWithCheckBox(const char* text, UINT type, const char* checkLabel,
                            int32_t* checkState, int* answer);

}  // namespace HostServices
