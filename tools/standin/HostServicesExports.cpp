// The services the host exports to its plug-ins by name (see kerrow-host.def).
#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "HostWindow.h"
#include "HtmlToText.h"
#include "RtfToText.h"
#include "TextEncoding.h"
#include "host_resource.h"

namespace {

struct QuestionBox {
    const char* text;
    const char* checkLabel;
    int32_t* checkState;
};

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
    if (message == WM_COMMAND && (LOWORD(wParam) == IDYES || LOWORD(wParam) == IDNO ||
                                  LOWORD(wParam) == IDCANCEL)) {
        auto* box = reinterpret_cast<QuestionBox*>(GetWindowLongPtrA(dialog, DWLP_USER));
        *box->checkState = IsDlgButtonChecked(dialog, IDC_QUESTION_CHECK) == BST_CHECKED ? 1 : 0;
        EndDialog(dialog, LOWORD(wParam) == IDYES ? IDYES : IDNO);
        return TRUE;
    }
    return FALSE;
}

int AnswerUnattended(const char* text)
{
    std::string question = text;
    for (const std::string& page : Host().answers.declinedPages) {
        if (question.find("[" + page + "]") != std::string::npos)
            return IDNO;
    }
    return IDYES;
}

BSTR NewBstr(std::wstring_view text)
{
    BSTR copy = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (copy == nullptr)
        throw std::bad_alloc();
    return copy;
}

void PrintConversionNote(const DocumentPage& page, const std::string& note)
{
    if (!note.empty())
        std::fprintf(stderr, "kerrow-host: page %s: %s\n",
                     HostText::Utf8FromAnsi(page.path).c_str(), note.c_str());
}

// The plain text of the page the plug-in is handed now, by its kind, as a BSTR for it; null
// when its content is not of that kind. The content the host handed is taken whole, past any
// NUL in it; other content the plug-in passes is read as a C string. Throws std::bad_alloc
// when memory is short.
BSTR ConvertPage(const void* content)
{
    const DocumentPage& page = *Host().page;
    PageContent& handed = *Host().content;
    bool isHanded = content == handed.bytes.c_str();
    // The handed content is read where it is: a copy of a large page would double its cost.
    std::string other;
    if (!isHanded)
        other = static_cast<const char*>(content);
    const std::string& source = isHanded ? handed.bytes : other;
    if (page.kind == kTextPage) {
        // A text page's wide text is handed as it stands, never copied: it is given once, and
        // a plug-in that asks again for the same page is refused.
        if (isHanded && handed.needsConversion)
            return handed.wide.Release();
        return NewBstr(HostText::WideFromCodePage(source, CP_ACP));
    }
    std::wstring plain;
    std::string note;
    if (isHanded && handed.converted) {
        // A page converted as it was read: its text is handed as it stands, once, and its note
        // told when it is asked for, as a conversion now would tell it.
        if (handed.conversionOutOfMemory)
            throw std::bad_alloc();
        if (!handed.wide.Holds())
            return nullptr;
        PrintConversionNote(page, handed.conversionNote);
        return handed.wide.Release();
    }
    if (page.kind == kFormattedTextPage) {
        if (!RtfToText(source, plain, note))
            return nullptr;
    } else {
        plain = HtmlToText(source, note);
    }
    PrintConversionNote(page, note);
    return NewBstr(plain);
}

}  // namespace

extern "C" HWND WINAPI VHK_GetMainWnd()
{
    return Host().mainWindow;
}

// Mode 1 converts the formatted or web page the plug-in is handed now to plain UTF-16 text;
// the caller's string is released and replaced. Content that is not of its page's kind and
// other modes fail the conversion, which the host notes for its report; running out of memory
// fails it too, and ends the pass as out of memory once the plug-in returns.
extern "C" int32_t WINAPI VHK_ConvertText(const void* content, BSTR* text, int32_t mode)
{
    BSTR converted = nullptr;
    try {
        if (content != nullptr && text != nullptr && mode == 1 && Host().page != nullptr)
            converted = ConvertPage(content);
    } catch (const std::bad_alloc&) {
        // Nothing may unwind into the plug-in's frames.
        Host().conversionOutOfMemory = true;
    } catch (const std::exception&) {
        // A conversion that failed otherwise fails the request.
    }
    if (converted == nullptr) {
        Host().conversionFailed = true;
        return 0;
    }
    SysFreeString(*text);
    *text = converted;
    return 1;
}

extern "C" int WINAPI VHK_MessageBoxWithCheckBox(const char* text, UINT, const char* checkLabel,
                                                 int32_t* checkState)
{
    int answer = IDNO;
    if (Host().answers.unattended) {
        answer = AnswerUnattended(text);
    } else {
        QuestionBox box{text, checkLabel, checkState};
        answer = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_QUESTION),
                                 GetActiveWindow(), QuestionProc,
                                 reinterpret_cast<LPARAM>(&box)) == IDYES
                     ? IDYES
                     : IDNO;
    }
    if (answer == IDNO)
        ++Host().declinedPages;
    return answer;
}
