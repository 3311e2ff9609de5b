#include "CDialog.h"

#include <algorithm>

#include "ModuleState.h"

namespace {

// A window that may own a dialog: the desktop never does.
HWND UsableOwner(HWND window)
{
    return window != nullptr && window != GetDesktopWindow() && IsWindow(window) ? window
                                                                                   : nullptr;
}

// The window a modal dialog given no parent belongs to: the last active popup of the root
// owner of the thread's active window, so that an owned tool window that is active leads to
// the main window above it. With no active window the main window comes from findMainWindow,
// asked only then; with neither, the dialog has no owner.
HWND FindOwner(HWND parent, HWND (*findMainWindow)())
{
    if (parent != nullptr)
        return parent;
    HWND active = GetActiveWindow();
    HWND top = active != nullptr                ? active
               : findMainWindow != nullptr ? UsableOwner(findMainWindow())
                                           : nullptr;
    if (top == nullptr)
        return nullptr;
    return UsableOwner(GetLastActivePopup(GetAncestor(top, GA_ROOTOWNER)));
}

}  // namespace

void DDX_Check(CDataExchange& exchange, int id, int32_t& value)
{
    if (exchange.direction == DataDirection::kSave)
        value = IsDlgButtonChecked(exchange.dialog, id) == BST_CHECKED ? 1 : 0;
    else
        CheckDlgButton(exchange.dialog, id, value != 0 ? BST_CHECKED : BST_UNCHECKED);
}

void DDX_Radio(CDataExchange& exchange, int firstId, int32_t& value)
{
    HWND button = GetDlgItem(exchange.dialog, firstId);
    if (button == nullptr || !(GetWindowLongA(button, GWL_STYLE) & WS_GROUP) ||
        !(SendMessageA(button, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
        return;
    bool saving = exchange.direction == DataDirection::kSave;
    if (saving)
        value = -1;
    int32_t index = 0;
    for (HWND control = button; control != nullptr; control = GetWindow(control, GW_HWNDNEXT)) {
        if (control != button && (GetWindowLongA(control, GWL_STYLE) & WS_GROUP))
            break;
        if (!(SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            continue;
        if (saving) {
            if (SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED)
                value = index;
        } else {
            SendMessageA(control, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

CDialog::CDialog(UINT templateId, HWND parent) : templateId_(templateId), parent_(parent) {}

INT_PTR CDialog::DoModal()
{
    handlerFailed_ = false;
    HWND owner = FindOwner(parent_, findMainWindow_);
    DisableOwnerChain(owner);
    INT_PTR result = DialogBoxParamA(AfxGetResourceHandle(), MAKEINTRESOURCEA(templateId_),
                                     owner, DialogProc, reinterpret_cast<LPARAM>(this));
    // The dialog that could not be created, or that ended without EndDialog, still gives
    // the windows back.
    EnableOwnerChainAgain();
    return handlerFailed_ ? IDCANCEL : result;
}

void CDialog::DisableOwnerChain(HWND owner)
{
    // The system would disable the owner alone: every window up to the end of the chain of
    // owners is disabled, so that neither an owned tool window nor the main window takes
    // input. The chain is walked by GW_OWNER: GetAncestor's root owner follows only the
    // owners of popups, and an owned tool window may be overlapped.
    for (HWND window = owner; window != nullptr; window = GetWindow(window, GW_OWNER)) {
        if (IsWindowEnabled(window)) {
            EnableWindow(window, FALSE);
            disabledOwners_.push_back(window);
        }
    }
}

void CDialog::EnableOwnerChainAgain()
{
    // From the root down, so that the window nearest the dialog is enabled last.
    for (auto window = disabledOwners_.rbegin(); window != disabledOwners_.rend(); ++window)
        EnableWindow(*window, TRUE);
    disabledOwners_.clear();
}

void CDialog::UpdateData(DataDirection direction)
{
    CDataExchange exchange{window_, direction};
    DoDataExchange(exchange);
}

void CDialog::CenterWindow()
{
    HWND owner = GetWindow(window_, GW_OWNER);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoA(MonitorFromWindow(owner != nullptr ? owner : window_,
                                      MONITOR_DEFAULTTONEAREST),
                    &monitor);
    const RECT& area = monitor.rcWork;
    RECT centre = area;
    if (owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner))
        GetWindowRect(owner, &centre);
    RECT own;
    GetWindowRect(window_, &own);
    int width = own.right - own.left;
    int height = own.bottom - own.top;
    int left = centre.left + ((centre.right - centre.left) - width) / 2;
    int top = centre.top + ((centre.bottom - centre.top) - height) / 2;
    // Kept inside the work area, so that an owner near the screen's edge pushes no part of
    // the dialog off it; the top left corner wins when the dialog is larger than the area.
    left = std::max<int>(area.left, std::min<int>(left, area.right - width));
    top = std::max<int>(area.top, std::min<int>(top, area.bottom - height));
    SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDialog::EndDialog(INT_PTR result)
{
    // Enabled before the dialog goes, so that the system gives the activation back to them.
    EnableOwnerChainAgain();
    ::EndDialog(window_, result);
}

void CDialog::DoDataExchange(CDataExchange&) {}

BOOL CDialog::OnInitDialog()
{
    UpdateData(DataDirection::kLoad);
    return TRUE;
}

void CDialog::OnOK()
{
    UpdateData(DataDirection::kSave);
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

bool CDialog::OnCommand(int, int)
{
    return false;
}

void CDialog::OnDestroy() {}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        reinterpret_cast<CDialog*>(lParam)->window_ = window;
    }
    auto* dialog = reinterpret_cast<CDialog*>(GetWindowLongPtrA(window, DWLP_USER));
    if (dialog == nullptr)
        return FALSE;
    INT_PTR result = TRUE;
    // Nothing thrown may unwind into the system's frames, which would end the process: a
    // handler that fails (out of memory) ends the dialog as cancelled.
    try {
        result = dialog->HandleMessage(message, wParam, lParam);
    } catch (...) {
        dialog->handlerFailed_ = true;
        dialog->EndDialog(IDCANCEL);
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, DWLP_USER, 0);
        dialog->window_ = nullptr;
    }
    return result;
}

INT_PTR CDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        int notification = HIWORD(wParam);
        if (id == IDOK && notification == BN_CLICKED) {
            OnOK();
            return TRUE;
        }
        if (id == IDCANCEL && notification == BN_CLICKED) {
            OnCancel();
            return TRUE;
        }
        return OnCommand(id, notification) ? TRUE : FALSE;
    }
    case WM_DESTROY:
        OnDestroy();
        return TRUE;
    default:
        return FALSE;
    }
}
