/*
 * Finds top-level windows by polling and works their controls through window messages, as a person
 * would from outside the window's thread. The searches share one loop that enumerates windows
 * until one matches or time runs out. Some actions are posted and return at once, while others are
 * sent and return when the control has handled them; which one is used matters when a click opens
 * a modal window. UserActions runs a test's actions on a second thread, then reports and closes
 * windows left open until the tested call has returned.
 */
#include "WindowAutomation.h"

#include <cstring>

#include <gtest/gtest.h>

#include "AnsiText.h"
#include "res/resource.h"

namespace {

constexpr DWORD kPollMs = 20;

// Carries the criteria into the enumeration callback and the match back out.
struct WindowQuery {
    DWORD processId;
    const char* className;
    std::wstring caption;
    bool matchCaption;
    const std::function<bool(HWND)>* test;
    HWND found;
};

// Returning TRUE goes on to the next window; FALSE stops the enumeration at the first match. The
// cheap checks come first, so the caller's test sees only visible windows of the right process,
// class and caption.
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
    // Callers without a test pass an empty function, which must not be called.
    if (query->test != nullptr && *query->test && !(*query->test)(window))
        return TRUE;
    query->found = window;
    return FALSE;
}

HWND WaitForWindowIn(DWORD processId, const char* className, const char* captionUtf8,
                     DWORD timeoutMs, const std::function<bool(HWND)>& test)
{
    // A null caption matches any caption, whereas an empty string matches only windows without
    // one.
    WindowQuery query{processId, className,
                      captionUtf8 ? WideFromUtf8(captionUtf8) : std::wstring(),
                      captionUtf8 != nullptr, &test, nullptr};
    DWORD start = GetTickCount();
    for (;;) {
        EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&query));
        // The time check follows the search, so a timeout of 0 still looks once. The unsigned
        // difference stays right when the tick count wraps around.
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
    // A hidden window counts as closed even if it has not been destroyed yet.
    return WaitUntil([window] { return !IsWindow(window) || !IsWindowVisible(window); },
                     timeoutMs);
}

std::string WindowText(HWND window)
{
    int length = GetWindowTextLengthW(window);
    // One character more than the length, for the NUL that is written too and then cut off.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(window, &text[0], length + 1);
    text.resize(static_cast<size_t>(length));
    return Utf8FromWide(text);
}

namespace {

struct TextSearch {
    std::string text;
    HWND found;
};

BOOL CALLBACK MatchChildText(HWND child, LPARAM parameter)
{
    auto* search = reinterpret_cast<TextSearch*>(parameter);
    if (WindowText(child) != search->text)
        return TRUE;
    search->found = child;
    return FALSE;
}

}  // namespace

HWND ChildWithText(HWND dialog, const char* utf8)
{
    TextSearch search{utf8, nullptr};
    EnumChildWindows(dialog, MatchChildText, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string ItemText(HWND dialog, int id)
{
    return WindowText(GetDlgItem(dialog, id));
}

void PressButton(HWND dialog, int id)
{
    // Posted, not sent: a click that opens a modal box would otherwise hold this thread until the
    // box closed, and this thread is the one that has to answer it.
    PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

HWND WaitForMessageBox(DWORD timeoutMs)
{
    // The options dialog shares the caption; a message box has no file combo box.
    return WaitForWindow("#32770", "Kerrow", timeoutMs, [](HWND window) {
        return GetDlgItem(window, IDC_FILE_COMBO) == nullptr &&
               GetDlgItem(window, kMessageBoxTextId) != nullptr;
    });
}

UserActions::UserActions(std::function<void()> actions)
    : thread_([this, actions] {
          // The watch starts only after the actions, so windows they mean to handle are not
          // reported as unexpected.
          actions();
          CloseWhatIsLeft();
      })
{
}

void UserActions::Join()
{
    // Set before joining, as the watching loop ends early only on this flag; otherwise the join
    // could wait out the whole bound.
    callReturned_ = true;
    if (thread_.joinable())
        thread_.join();
}

void UserActions::CloseWhatIsLeft()
{
    // Bounded, so that a call that never returns still ends at CTest's limit with this
    // thread's failures on record.
    constexpr DWORD kWatchMs = 60000;
    DWORD start = GetTickCount();
    while (!callReturned_ && GetTickCount() - start < kWatchMs) {
        // A dialog under a modal window of its own is disabled: the newest one is enabled.
        HWND window = WaitForWindow("#32770", nullptr, 0,
                                    [](HWND candidate) { return IsWindowEnabled(candidate); });
        if (window == nullptr) {
            Sleep(kPollMs);
            continue;
        }
        ADD_FAILURE() << "a window nobody expected was left open: \"" << WindowText(window)
                      << "\": \"" << ItemText(window, kMessageBoxTextId) << "\"";
        // Picks the button that declines where there is one: Cancel, else No, else OK. A box with
        // Yes and No is thus answered No.
        int button = GetDlgItem(window, IDCANCEL) != nullptr ? IDCANCEL
                     : GetDlgItem(window, IDNO) != nullptr   ? IDNO
                                                             : IDOK;
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, button)));
        // Gives the window time to go, so that the next round does not report it a second time.
        WaitUntilClosed(window, 2000);
    }
}

void ClickNow(HWND dialog, int id)
{
    // Sent, so the click has been handled on return and its effects can be checked directly. For a
    // button that opens a modal window, PressButton is the one that does not block.
    SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

bool IsChecked(HWND dialog, int id)
{
    return SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetChecked(HWND dialog, int id, bool checked)
{
    // Clicks instead of setting the state, so the dialog reacts as to a person; a box already in
    // the wanted state is left alone.
    if (IsChecked(dialog, id) != checked)
        ClickNow(dialog, id);
}

void TypeText(HWND dialog, int id, const char* utf8)
{
    // The converted text is a temporary that lives until SendMessageW returns, so this message
    // could not simply be posted.
    SendMessageW(GetDlgItem(dialog, id), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(WideFromUtf8(utf8).c_str()));
}

namespace {

HWND FocusOfThreadOf(HWND window)
{
    // GetFocus would only see the calling thread's focus; this asks the thread that owns the
    // window.
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info))
        return nullptr;
    return info.hwndFocus;
}

}  // namespace

int FocusedControl(HWND dialog)
{
    HWND control = FocusOfThreadOf(dialog);
    // Climbs to the dialog's direct child: focus in a combo box's inner edit field yields the
    // combo box's id. Without focus inside the dialog the result is 0.
    while (control != nullptr && GetParent(control) != dialog)
        control = GetParent(control);
    return control != nullptr ? GetDlgCtrlID(control) : 0;
}

void PressKey(HWND dialog, UINT virtualKey)
{
    HWND target = FocusOfThreadOf(dialog);
    // The scan code sits in bits 16 to 23 and the repeat count of 1 in the low word. Tab, scan
    // code 15, gives 0x000F0001 for the press; the release adds bits 30 and 31, making 0xC00F0001.
    LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(target, WM_KEYDOWN, virtualKey, scan | 1);
    PostMessageW(target, WM_KEYUP, virtualKey, scan | 1 | (1u << 30) | (1u << 31));
}

void TypeKeys(HWND dialog, const std::wstring& characters)
{
    HWND target = FocusOfThreadOf(dialog);
    // Characters go straight to the focused control as WM_CHAR, without key presses, so the
    // keyboard layout plays no part.
    for (wchar_t c : characters)
        PostMessageW(target, WM_CHAR, c, 1);
}

void ClickWithMouse(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    RECT area;
    GetClientRect(control, &area);
    // Mouse messages take client coordinates: an 80 by 20 control is clicked at 40, 10.
    LPARAM middle = MAKELPARAM((area.left + area.right) / 2, (area.top + area.bottom) / 2);
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    PostMessageW(control, WM_LBUTTONUP, 0, middle);
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    // The condition is tested before the clock, so it is tried at least once even with a timeout
    // of 0.
    while (!condition()) {
        if (GetTickCount() - start >= timeoutMs)
            return false;
        Sleep(kPollMs);
    }
    return true;
}
