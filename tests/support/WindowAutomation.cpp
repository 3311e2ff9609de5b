#include "WindowAutomation.h"

#include <cstring>

#include "AnsiText.h"

namespace {

constexpr DWORD kPollMs = 20;

struct WindowQuery {
    DWORD processId;
    const char* className;
    std::wstring caption;
    bool matchCaption;
    const std::function<bool(HWND)>* test;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter)
{
    auto* query = reinterpret_cast<WindowQuery*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != query->processId || !IsWindowVisible(window))
        return TRUE;
    char className[64] = {};
    GetClassNameA(window, className, sizeof(className));
    if (std::strcmp(className, query->className) != 0)
        return TRUE;
    if (query->matchCaption) {
        // No message is sent for the caption: the window's thread may be waiting for this one.
        wchar_t caption[256] = {};
        InternalGetWindowText(window, caption, 256);
        if (query->caption != caption)
            return TRUE;
    }
    if (query->test != nullptr && *query->test && !(*query->test)(window))
        return TRUE;
    query->found = window;
    return FALSE;
}

HWND WaitForWindowIn(DWORD processId, const char* className, const char* captionUtf8,
                     DWORD timeoutMs, const std::function<bool(HWND)>& test)
{
    WindowQuery query{processId, className,
                      captionUtf8 ? WideFromUtf8(captionUtf8) : std::wstring(),
                      captionUtf8 != nullptr, &test, nullptr};
    DWORD start = GetTickCount();
    for (;;) {
        EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&query));
        if (query.found != nullptr || GetTickCount() - start >= timeoutMs)
            return query.found;
        Sleep(kPollMs);
    }
}

}  // namespace

HWND WaitForWindow(const char* className, const char* captionUtf8, DWORD timeoutMs,
                   const std::function<bool(HWND)>& test)
{
    return WaitForWindowIn(GetCurrentProcessId(), className, captionUtf8, timeoutMs, test);
}

HWND WaitForWindowOf(DWORD processId, const char* className, const char* captionUtf8,
                     DWORD timeoutMs)
{
    return WaitForWindowIn(processId, className, captionUtf8, timeoutMs, nullptr);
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

HWND WaitForMessageBox(DWORD timeoutMs)
{
    // The options dialog shares the caption; a message box has no file combo box.
    return WaitForWindow("#32770", "Kerrow", timeoutMs, [](HWND window) {
        return GetDlgItem(window, 17000) == nullptr &&
               GetDlgItem(window, kMessageBoxTextId) != nullptr;
    });
}

void CloseLeftoverWindows()
{
    for (int round = 0; round < 50; ++round) {
        // A dialog under a modal window of its own is disabled: the newest one is enabled.
        HWND window = WaitForWindow("#32770", nullptr, 0,
                                    [](HWND candidate) { return IsWindowEnabled(candidate); });
        if (window == nullptr)
            return;
        int button = GetDlgItem(window, IDCANCEL) != nullptr ? IDCANCEL
                     : GetDlgItem(window, IDNO) != nullptr   ? IDNO
                                                             : IDOK;
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, button)));
        WaitUntilClosed(window, 2000);
    }
}

void ClickNow(HWND dialog, int id)
{
    SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

bool IsChecked(HWND dialog, int id)
{
    return SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TypeText(HWND dialog, int id, const char* utf8)
{
    SendMessageW(GetDlgItem(dialog, id), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(WideFromUtf8(utf8).c_str()));
}
