#include "OptionsAnswerer.h"

#include <windows.h>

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
};

// Reads nothing through messages: the thread that owns a window may be waiting for this one.
BOOL CALLBACK MatchKerrowWindow(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<Search*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window))
        return TRUE;
    char className[16] = {};
    wchar_t caption[16] = {};
    GetClassNameA(window, className, sizeof(className));
    InternalGetWindowText(window, caption, 16);
    if (lstrcmpA(className, "#32770") != 0 || lstrcmpW(caption, L"Kerrow") != 0)
        return TRUE;
    bool isDialog = GetDlgItem(window, IDC_FILE_COMBO) != nullptr;
    if (isDialog != search->wantDialog)
        return TRUE;
    search->found = window;
    return FALSE;
}

HWND FindKerrowWindow(bool wantDialog, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        Search search{wantDialog, nullptr};
        EnumWindows(MatchKerrowWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr || GetTickCount() - start >= timeoutMs)
            return search.found;
        Sleep(kPollMs);
    }
}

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
    : answers_(answers), thread_([this] { Run(); })
{
}

OptionsAnswerer::~OptionsAnswerer()
{
    Stop();
}

std::vector<std::string> OptionsAnswerer::Stop()
{
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    return messages_;
}

void OptionsAnswerer::Run()
{
    AnswerDialog();
    while (!stopping_)
        AcknowledgeMessage(kPollMs);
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

void OptionsAnswerer::AnswerDialog()
{
    HWND dialog = FindKerrowWindow(true, kWaitMs);
    if (dialog == nullptr)
        return;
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
    while (IsWindow(dialog) && IsWindowVisible(dialog) && GetTickCount() - start < kWaitMs) {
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
}
