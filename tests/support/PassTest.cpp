/*
 * Drives an export pass from two threads. The start call blocks the test's thread inside the
 * options dialog, so the person's part runs in a UserActions thread that finds the dialog and
 * works it. The pass's userData then travels from the start record to the later end call, which
 * uses the same entry point with isStart cleared. LoadModule has to come before any of this, since
 * it fills the two procedure pointers. The free functions below read dialogs and message boxes and
 * answer them.
 */
#include "PassTest.h"

#include <atomic>

#include <shellapi.h>

#include "AnsiText.h"
#include "ImportHook.h"
#include "TempFiles.h"
#include "WindowAutomation.h"

void PassTest::LoadModule()
{
    LoadPlugin();
    initTreePass_ = Plugin().Find<TreePassProc>("Vel_InitTreePass");
    pageProc_ = Plugin().Find<PageProc>("KerrowProc");
    ASSERT_NE(initTreePass_, nullptr);
    ASSERT_NE(pageProc_, nullptr);
}

int PassTest::StartPass(RecordBytes& pass, const std::function<void(HWND)>& person)
{
    // Created before the start call, because that call does not return while the dialog is open.
    UserActions user([&person] {
        // A dialog that never shows fails the test here, once; the person then has nothing
        // to do, and the start call's result shows what happened instead.
        HWND dialog = WaitForOptionsDialog();
        if (dialog == nullptr) {
            ADD_FAILURE() << "the options dialog did not appear within "
                          << kWindowWaitMs / 1000 << " s";
            return;
        }
        person(dialog);
    });
    // Runs on the test's own thread, which thereby owns the dialog.
    return initTreePass_(pass.As<TreePassInfo>());
}

PassTest::StartedPass PassTest::Start(const std::function<void(HWND)>& person)
{
    RecordBytes pass = TreePassRecord(true, nullptr);
    int result = StartPass(pass, person);
    return {pass, result};
}

int PassTest::EndPass(RecordBytes& pass)
{
    return initTreePass_(pass.As<TreePassInfo>());
}

int PassTest::End(void* userData)
{
    RecordBytes end = TreePassRecord(false, userData);
    return EndPass(end);
}

namespace {

HINSTANCE WINAPI ShowNothing(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT)
{
    return reinterpret_cast<HINSTANCE>(42);  // above 32: done
}

}  // namespace

void PassTest::EndIfOpen(const RecordBytes& pass)
{
    // A cancelled or refused start leaves no userData in the record, so there is nothing to end.
    void* file = pass.Pointer(kPassUserDataOffset);
    if (file == nullptr)
        return;
    // Replaced before the end call, as that is when the module may ask the shell to show the file.
    void* shell = ReplaceImport(Plugin().Handle(), "shell32.dll", "ShellExecuteA",
                                reinterpret_cast<void*>(&ShowNothing));
    End(file);
    // The former import goes back so that later calls in the same test reach it again.
    if (shell != nullptr)
        ReplaceImport(Plugin().Handle(), "shell32.dll", "ShellExecuteA", shell);
}

void* PassTest::OpenPass(const std::string& path, const std::function<void(HWND)>& choose)
{
    StartedPass started = Start([&](HWND dialog) {
        if (choose)
            choose(dialog);
        TypeText(dialog, IDC_FILE_COMBO, path.c_str());
        PressButton(dialog, IDOK);
        // The dialog closes, or asks first whether to overwrite.
        HWND question = nullptr;
        // Either outcome ends the wait: a question on top of the dialog, or the dialog gone
        // without one.
        WaitUntil(
            [&] {
                // A timeout of 0 takes a single look, so the dialog's own state is checked just as
                // often.
                question = WaitForMessageBox(0);
                return question != nullptr || !IsWindowVisible(dialog);
            },
            kWindowWaitMs);
        // The question goes first: the dialog beneath it cannot close until it is answered.
        if (question != nullptr) {
            PressButton(question, IDOK);
            WaitUntilClosed(question);
        }
        WaitUntilClosed(dialog);
    });
    void* userData = started.pass.Pointer(kPassUserDataOffset);
    // EXPECT rather than ASSERT, since GoogleTest's ASSERT macros need a function that returns
    // void.
    EXPECT_EQ(started.result, 1);
    EXPECT_NE(userData, nullptr) << "no pass started to " << path;
    return userData;
}

PassTest::EndedPass PassTest::EndAndAnswer(void* userData)
{
    EndedPass ended;
    // Tells the answering thread that the end call is over; atomic because two threads use it.
    std::atomic<bool> returned{false};
    {
        UserActions user([&] {
            while (!returned) {
                // Short waits of 50 ms let the loop notice soon that the call has returned. The
                // number of boxes is not known beforehand, so each one found is answered and
                // appended in order.
                if (WaitForMessageBox(50) != nullptr)
                    ended.told.push_back(AnswerMessageBox(IDOK));
            }
        });
        ended.result = End(userData);
        returned = true;
    }
    return ended;
}

std::string PassTest::FinishPass(void* userData, const std::string& path)
{
    {
        // With no actions to run, the thread goes straight to watching for leftover windows, and
        // reports and closes any box the end call shows.
        UserActions nobody([] {});
        EXPECT_EQ(End(userData), 1);
    }
    // Read only after the end call.
    return ReadFileBytes(path);
}

HWND WaitForOptionsDialog(DWORD timeoutMs)
{
    return WaitForWindow("#32770", "Kerrow", timeoutMs,
                         [](HWND window) { return GetDlgItem(window, IDC_FILE_COMBO) != nullptr; });
}

std::vector<std::string> ComboRows(HWND dialog, int comboId)
{
    std::vector<std::string> rows;
    HWND combo = GetDlgItem(dialog, comboId);
    LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, i, 0);
        // The reported length leaves out the NUL that CB_GETLBTEXT also writes. A row "ab" has
        // length 2, gets a buffer of 3 and is cut back to 2.
        std::wstring row(static_cast<size_t>(length) + 1, L'\0');
        SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&row[0]));
        row.resize(static_cast<size_t>(length));
        rows.push_back(Utf8FromWide(row));
    }
    return rows;
}

MessageIcon IconOf(HWND messageBox)
{
    // The icon's static control: 1088 in Wine's message box, 20 in Windows'.
    HWND control = GetDlgItem(messageBox, 1088);
    if (control == nullptr)
        control = GetDlgItem(messageBox, 20);
    if (control == nullptr || !IsWindowVisible(control))
        return MessageIcon::kNone;
    auto icon = reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0));
    if (icon == nullptr)
        return MessageIcon::kNone;
    // The system's icons are shared: a message box shows the very handles LoadIcon gives.
    if (icon == LoadIconA(nullptr, IDI_QUESTION))
        return MessageIcon::kQuestion;
    if (icon == LoadIconA(nullptr, IDI_EXCLAMATION))
        return MessageIcon::kExclamation;
    return MessageIcon::kOther;
}

SeenMessage AnswerMessageBox(int button, HWND expectedOwner)
{
    SeenMessage seen;
    HWND box = WaitForMessageBox();
    // Nothing appeared in time: the caller gets shown false and all other members at their
    // defaults.
    if (box == nullptr)
        return seen;
    // Everything is read before the button is pressed, because the controls vanish with the box.
    seen.shown = true;
    seen.text = ItemText(box, kMessageBoxTextId);
    seen.icon = IconOf(box);
    seen.hasOk = GetDlgItem(box, IDOK) != nullptr;
    seen.hasCancel = GetDlgItem(box, IDCANCEL) != nullptr;
    seen.hasYes = GetDlgItem(box, IDYES) != nullptr;
    seen.hasNo = GetDlgItem(box, IDNO) != nullptr;
    // Stays false when the caller names no expected owner.
    seen.ownedByDialog = expectedOwner != nullptr && GetWindow(box, GW_OWNER) == expectedOwner;
    PressButton(box, button);
    // Waiting here keeps a following search from finding this same box again.
    WaitUntilClosed(box);
    return seen;
}

SeenMessage PressOkAndAnswer(HWND dialog, int button)
{
    PressButton(dialog, IDOK);
    return AnswerMessageBox(button, dialog);
}
