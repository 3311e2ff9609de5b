#include "OptionsAnswerer.h"

#include <windows.h>

#include <algorithm>
#include <mutex>

#include "SlimLock.h"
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

// The watches' hooks and the events they set. The system calls a hook's procedure without
// its watch: under Wine on the thread that made the window, inside its call that made it;
// under Windows on the watching thread, inside its wait for messages.
struct HookEvent {
    HWINEVENTHOOK hook;
    HANDLE windowMade;
};
SlimLock hookEventsLock;
std::vector<HookEvent> hookEvents;

void CALLBACK OnWindowMadeOrShown(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object,
                                  LONG child, DWORD, DWORD)
{
    // A dialog's controls are made with it: only the window itself is worth a look.
    if (event == EVENT_OBJECT_DESTROY || object != OBJID_WINDOW || child != CHILDID_SELF ||
        (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) != 0)
        return;
    std::lock_guard<SlimLock> held(hookEventsLock);
    for (const HookEvent& each : hookEvents) {
        if (each.hook == hook)
            SetEvent(each.windowMade);
    }
}

// Has `windowMade` set whenever a top-level window of this process is made or shown, for as
// long as it lives, on the thread that makes it. A window made before it was is not told of.
class WindowWatch {
public:
    explicit WindowWatch(HANDLE windowMade)
        : hook_(windowMade == nullptr
                    ? nullptr
                    : SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_SHOW, nullptr,
                                      OnWindowMadeOrShown, GetCurrentProcessId(), 0,
                                      WINEVENT_OUTOFCONTEXT))
    {
        if (hook_ != nullptr) {
            std::lock_guard<SlimLock> held(hookEventsLock);
            hookEvents.push_back({hook_, windowMade});
        }
    }
    ~WindowWatch()
    {
        if (hook_ == nullptr)
            return;
        UnhookWinEvent(hook_);
        std::lock_guard<SlimLock> held(hookEventsLock);
        hookEvents.erase(std::find_if(hookEvents.begin(), hookEvents.end(),
                                      [this](const HookEvent& each) { return each.hook == hook_; }));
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
      windowMade_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      thread_([this] { Run(); })
{
}

OptionsAnswerer::~OptionsAnswerer()
{
    Stop();
    for (HANDLE event : {stop_, windowMade_}) {
        if (event != nullptr)
            CloseHandle(event);
    }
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
    // Under Wine a thread tells of the windows it makes only once it knows of the watch,
    // which it learns from the server's reply to its next wait for messages: the dialog may be
    // made before that, and is looked for on the clock. Once the dialog has shown, its thread
    // has waited for messages since the watch began, and tells of every window after it.
    WindowWatch watch(windowMade_);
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
    HANDLE events[] = {stop_, windowMade_};
    DWORD woken = stop_ != nullptr && windowMade_ != nullptr
                      ? MsgWaitForMultipleObjectsEx(2, events, waitMs, QS_ALLINPUT,
                                                    MWMO_INPUTAVAILABLE)
                      : WAIT_FAILED;
    if (woken == WAIT_FAILED) {
        Sleep(std::min(waitMs, kPollMs));
    } else if (woken == WAIT_OBJECT_0 + 2) {
        // The system's calls of the watch's hook come to this thread as messages (Windows).
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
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
