// The services the host exports to its plug-ins by name (see kerrow-host.def).
#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <string>

#include "HostWindow.h"
#include "HtmlToText.h"
#include "RtfToText.h"
#include "host_resource.h"

namespace {

// Borrows the caller's pointers. That works because the dialog is modal: DialogBoxParamA returns
// only after it has ended.
struct QuestionBox {
    const char* text;
    const char* checkLabel;
    int32_t* checkState;
};

// The box arrives with WM_INITDIALOG only, so its pointer is stored in the dialog's user data for
// the button messages that come later.
INT_PTR CALLBACK QuestionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* box = reinterpret_cast<QuestionBox*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        SetDlgItemTextA(dialog, IDC_QUESTION_TEXT, box->text);
        SetDlgItemTextA(dialog, IDC_QUESTION_CHECK, box->checkLabel);
        CheckDlgButton(dialog, IDC_QUESTION_CHECK, *box->checkState ? BST_CHECKED : BST_UNCHECKED);
        SendDlgItemMessageA(dialog, IDC_QUESTION_ICON, STM_SETICON,
                            reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_QUESTION)), 0);
        return TRUE;
    }
    // Escape and the close box arrive as IDCANCEL and count as No. The check box is written back
    // for every answer, not just for Yes.
    if (message == WM_COMMAND && (LOWORD(wParam) == IDYES || LOWORD(wParam) == IDNO ||
                                  LOWORD(wParam) == IDCANCEL)) {
        auto* box = reinterpret_cast<QuestionBox*>(GetWindowLongPtrA(dialog, DWLP_USER));
        *box->checkState = IsDlgButtonChecked(dialog, IDC_QUESTION_CHECK) == BST_CHECKED ? 1 : 0;
        EndDialog(dialog, LOWORD(wParam) == IDYES ? IDYES : IDNO);
        return TRUE;
    }
    return FALSE;
}

// The brackets make the whole path match: a declined "Notes" is found in "[Notes]" but not in
// "[Work\Notes]". A question that names no declined page gets Yes.
int AnswerUnattended(const char* text)
{
    std::string question = text;
    for (const std::string& page : Host().answers.declinedPages) {
        if (question.find("[" + page + "]") != std::string::npos)
            return IDNO;
    }
    return IDYES;
}

}  // namespace

extern "C" HWND WINAPI VHK_GetMainWnd()
{
    return Host().mainWindow;
}

// Mode 1 converts RTF or HTML content to plain UTF-16 text; the caller's string is released
// and replaced. Other modes are not supported and fail.
extern "C" int32_t WINAPI VHK_ConvertText(const void* content, BSTR* text, int32_t mode)
{
    if (content == nullptr || text == nullptr || mode != 1)
        return 0;
    // Reads the content up to its first NUL. Only content that begins with "{\rtf" is taken as
    // RTF; all else goes through the HTML reader.
    std::string source = static_cast<const char*>(content);
    std::wstring plain = source.compare(0, 5, "{\\rtf") == 0 ? RtfToText(source)
                                                            : HtmlToText(source);
    // The new string is made before the old one is released, so when memory runs out the caller
    // still has its own text.
    BSTR converted = SysAllocStringLen(plain.data(), static_cast<UINT>(plain.size()));
    if (converted == nullptr)
        return 0;
    SysFreeString(*text);
    *text = converted;
    return 1;
}

extern "C" int WINAPI VHK_MessageBoxWithCheckBox(const char* text, UINT, const char* checkLabel,
                                                 int32_t* checkState)
{
    // Without a person no dialog opens, and the caller's check state stays as it was.
    if (Host().answers.unattended)
        return AnswerUnattended(text);
    QuestionBox box{text, checkLabel, checkState};
    INT_PTR answer = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_QUESTION),
                                     GetActiveWindow(), QuestionProc,
                                     reinterpret_cast<LPARAM>(&box));
    // A dialog that could not be created returns 0 or -1, which counts as No.
    return answer == IDYES ? IDYES : IDNO;
}
