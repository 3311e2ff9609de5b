#include "CDialog.h"

#include "ModuleState.h"

void DDX_Check(CDataExchange& exchange, int id, int32_t& value)
{
    if (exchange.saveAndValidate)
        value = IsDlgButtonChecked(exchange.dialog, id) == BST_CHECKED ? 1 : 0;
    else
        CheckDlgButton(exchange.dialog, id, value != 0 ? BST_CHECKED : BST_UNCHECKED);
}

void DDX_Radio(CDataExchange& exchange, int firstId, int32_t& value)
{
    HWND button = GetDlgItem(exchange.dialog, firstId);
    if (button == nullptr)
        return;
    if (exchange.saveAndValidate)
        value = -1;
    int32_t index = 0;
    for (HWND control = button; control != nullptr; control = GetWindow(control, GW_HWNDNEXT)) {
        if (control != button && (GetWindowLongA(control, GWL_STYLE) & WS_GROUP))
            break;
        if (!(SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            continue;
        if (exchange.saveAndValidate) {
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
    return DialogBoxParamA(AfxGetResourceHandle(), MAKEINTRESOURCEA(templateId_), parent_,
                           DialogProc, reinterpret_cast<LPARAM>(this));
}

bool CDialog::UpdateData(bool saveAndValidate)
{
    CDataExchange exchange{window_, saveAndValidate};
    DoDataExchange(exchange);
    return true;
}

void CDialog::CenterWindow()
{
    RECT area;
    HWND owner = GetWindow(window_, GW_OWNER);
    if (owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner))
        GetWindowRect(owner, &area);
    else
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    RECT own;
    GetWindowRect(window_, &own);
    int width = own.right - own.left;
    int height = own.bottom - own.top;
    int left = area.left + ((area.right - area.left) - width) / 2;
    int top = area.top + ((area.bottom - area.top) - height) / 2;
    SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDialog::EndDialog(INT_PTR result)
{
    ::EndDialog(window_, result);
}

void CDialog::DoDataExchange(CDataExchange&) {}

BOOL CDialog::OnInitDialog()
{
    UpdateData(false);
    return TRUE;
}

void CDialog::OnOK()
{
    if (UpdateData(true))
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
    INT_PTR result = dialog->HandleMessage(message, wParam, lParam);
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
