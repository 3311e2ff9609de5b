#include "OptionsAnswerer.h"

#include <windows.h>

#include <algorithm>

#include "TextEncoding.h"
#include "res/resource.h"

namespace {

constexpr DWORD kWaitMs = 15000;
constexpr DWORD kPollMs = 20;

// The plug-in's dialog and message boxes are captioned "Kerrow"; the dialog has the file
// combo box. A message box's text is its static control 0xFFFF.
constexpr int kMessageText = 0xFFFF;

struct Search {
    bool wantDialog;
    HWND found;
    bool hiddenDialogWindow;  // a dialog window of the process is made but not yet shown
};

// Reads nothing through messages: the thread that owns a window may be waiting for this one.
BOOL CALLBACK MatchKerrowWindow(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<Search*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId())
        return TRUE;
    char className[16] = {};
    wchar_t caption[16] = {};
    GetClassNameA(window, className, sizeof(className));
    InternalGetWindowText(window, caption, 16);
    if (lstrcmpA(className, "#32770") != 0)
        return TRUE;
    // A dialog window not yet shown may be one of the plug-in's about to show, whatever it is
    // captioned as yet.
    if (!IsWindowVisible(window)) {
        search->hiddenDialogWindow = true;
        return TRUE;
    }
    if (lstrcmpW(caption, L"Kerrow") != 0)
        return TRUE;
    bool isDialog = GetDlgItem(window, IDC_FILE_COMBO) != nullptr;
    if (isDialog != search->wantDialog)
        return TRUE;
    search->found = window;
    return FALSE;
}

// Set by the watch's hook. The system calls a hook that runs out of context on the thread
// that set it, inside that thread's reading of its messages: both under Windows and under Wine.
thread_local bool windowMadeOrShown = false;

void CALLBACK OnWindowMadeOrShown(HWINEVENTHOOK, DWORD event, HWND window, LONG object,
                                  LONG child, DWORD, DWORD)
{
    // A dialog's controls are made with it: only the window itself is worth a look.
    if (event != EVENT_OBJECT_DESTROY && object == OBJID_WINDOW && child == CHILDID_SELF &&
        (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) == 0)
        windowMadeOrShown = true;
}

// Has the system tell this thread, while it lives, of every window made or shown in this
// process, through its messages. A window made before it was is not told of.
class WindowWatch {
public:
    WindowWatch()
        : hook_(SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_SHOW, nullptr,
                                OnWindowMadeOrShown, GetCurrentProcessId(), 0,
                                WINEVENT_OUTOFCONTEXT))
    {
    }
    ~WindowWatch()
    {
        if (hook_ != nullptr)
            UnhookWinEvent(hook_);
    }
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    bool Watching() const { return hook_ != nullptr; }

private:
    HWINEVENTHOOK hook_;
};

void SetCheck(HWND dialog, int id, bool checked)
{
    HWND button = GetDlgItem(dialog, id);
    bool isChecked = SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (isChecked != checked)
        SendMessageA(button, BM_CLICK, 0, 0);
}

std::string TextOf(HWND window)
{
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return HostText::Utf8FromWide(text);
}

}  // namespace

OptionsAnswerer::OptionsAnswerer(const DialogAnswers& answers)
    : answers_(answers),
      stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      thread_([this] { Run(); })
{
}

OptionsAnswerer::~OptionsAnswerer()
{
    Stop();
    if (stop_ != nullptr)
        CloseHandle(stop_);
}

std::vector<std::string> OptionsAnswerer::Stop()
{
    stopping_ = true;
    if (stop_ != nullptr)
        SetEvent(stop_);
    if (thread_.joinable())
        thread_.join();
    return messages_;
}

void OptionsAnswerer::Run()
{
    // Under Wine the thread that makes the dialog learns of a new hook only from the server's
    // reply to its next message call, and until then tells of no window it makes: the dialog
    // may be made so, and is looked for on the clock. Once the dialog has shown, its thread
    // has read messages since the watch began, and tells of every window it makes after.
    WindowWatch watch;
    if (AnswerDialog())
        toldOfWindows_ = watch.Watching();
    while (AcknowledgeMessage(INFINITE)) {
    }
}

HWND OptionsAnswerer::FindKerrowWindow(bool wantDialog, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        Search search{wantDialog, nullptr, false};
        EnumWindows(MatchKerrowWindow, reinterpret_cast<LPARAM>(&search));
        DWORD waited = GetTickCount() - start;
        if (search.found != nullptr || (timeoutMs != INFINITE && waited >= timeoutMs))
            return search.found;
        DWORD wait = timeoutMs == INFINITE ? INFINITE : timeoutMs - waited;
        if (search.hiddenDialogWindow || !toldOfWindows_)
            wait = std::min(wait, kPollMs);
        if (!WaitForWindow(wait))
            return nullptr;
    }
}

bool OptionsAnswerer::WaitForWindow(DWORD waitMs)
{
    windowMadeOrShown = false;
    DWORD start = GetTickCount();
    for (;;) {
        DWORD waited = GetTickCount() - start;
        if (stopping_ || (waitMs != INFINITE && waited >= waitMs))
            break;
        DWORD left = waitMs == INFINITE ? INFINITE : waitMs - waited;
        // Messages read to the end, so that only new ones end the wait.
        DWORD woken = stop_ != nullptr
                          ? MsgWaitForMultipleObjectsEx(1, &stop_, left, QS_ALLINPUT, 0)
                          : WAIT_FAILED;
        if (woken != WAIT_OBJECT_0 + 1) {
            if (woken == WAIT_FAILED)
                Sleep(std::min(left, kPollMs));
            break;
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        if (windowMadeOrShown)
            break;
    }
    return !stopping_;
}

bool OptionsAnswerer::AcknowledgeMessage(DWORD waitMs)
{
    HWND box = FindKerrowWindow(false, waitMs);
    if (box == nullptr)
        return false;
    messages_.push_back(TextOf(GetDlgItem(box, kMessageText)));
    PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    DWORD start = GetTickCount();
    while (IsWindow(box) && GetTickCount() - start < kWaitMs)
        Sleep(kPollMs);
    return true;
}

bool OptionsAnswerer::AnswerDialog()
{
    HWND dialog = FindKerrowWindow(true, kWaitMs);
    if (dialog == nullptr)
        return false;
    SendMessageA(GetDlgItem(dialog, answers_.rtfAction != 0 ? IDC_RTF_CONVERT : IDC_RTF_SKIP), BM_CLICK,
                 0, 0);
    SetCheck(dialog, IDC_INCLUDE_HTML, answers_.includeHtml);
    SetCheck(dialog, IDC_INCLUDE_FULL_PATH, answers_.includeFullPath);
    SetCheck(dialog, IDC_CONFIRM_PAGES, answers_.confirmForPages);
    SetCheck(dialog, IDC_DISPLAY_RESULT, answers_.displayResultFile);
    SetCheck(dialog, IDC_UTF8_OUTPUT, answers_.utf8Output);
    SetCheck(dialog, IDC_MARKDOWN_OUTPUT, answers_.markdownOutput);
    SendMessageW(GetDlgItem(dialog, IDC_FILE_COMBO), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(HostText::WideFromUtf8(answers_.outputPath).c_str()));
    PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);

    // OK either closes the dialog or brings a message owned by it: the overwrite question (OK
    // and Cancel), answered OK because the user named this file, or a refusal, which cancels
    // the dialog. A box the dialog does not own comes from the pass, which may already have run
    // to its end: it is left for the loop that collects the pass's messages.
    DWORD start = GetTickCount();
    while (!stopping_ && IsWindow(dialog) && IsWindowVisible(dialog) &&
           GetTickCount() - start < kWaitMs) {
        HWND box = FindKerrowWindow(false, kPollMs);
        if (box == nullptr || GetWindow(box, GW_OWNER) != dialog)
            continue;
        bool isOverwriteQuestion = GetDlgItem(box, IDCANCEL) != nullptr;
        if (!AcknowledgeMessage(0))
            continue;
        std::string message = messages_.back();
        messages_.pop_back();
        if (!isOverwriteQuestion) {
            refusal_ = message;
            PostMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
        }
    }
    return true;
}
