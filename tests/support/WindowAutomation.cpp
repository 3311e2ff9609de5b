#include "WindowAutomation.h"

#include <cstring>

#include "AnsiText.h"

namespace {

constexpr DWORD kPollMs = 20;

struct WindowQuery {
    const char* className;
    std::wstring caption;
    bool matchCaption;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter)
{
    auto* query = reinterpret_cast<WindowQuery*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window))
        return TRUE;
    char className[64] = {};
    GetClassNameA(window, className, sizeof(className));
    if (std::strcmp(className, query->className) != 0)
        return TRUE;
    if (query->matchCaption) {
        wchar_t caption[256] = {};
        GetWindowTextW(window, caption, 256);
        if (query->caption != caption)
            return TRUE;
    }
    query->found = window;
    return FALSE;
}

}  // namespace

HWND WaitForWindow(const char* className, const char* captionUtf8, DWORD timeoutMs)
{
    WindowQuery query{className, captionUtf8 ? WideFromUtf8(captionUtf8) : std::wstring(),
                      captionUtf8 != nullptr, nullptr};
    DWORD start = GetTickCount();
    for (;;) {
        EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&query));
        if (query.found != nullptr || GetTickCount() - start >= timeoutMs)
            return query.found;
        Sleep(kPollMs);
    }
}

bool WaitUntilClosed(HWND window, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    while (IsWindow(window) && IsWindowVisible(window)) {
        if (GetTickCount() - start >= timeoutMs)
            return false;
        Sleep(kPollMs);
    }
    return true;
}

std::string WindowText(HWND window)
{
    int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(window, &text[0], length + 1);
    text.resize(static_cast<size_t>(length));
    return Utf8FromWide(text);
}

std::string ItemText(HWND dialog, int id)
{
    return WindowText(GetDlgItem(dialog, id));
}

void PressButton(HWND dialog, int id)
{
    PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}
