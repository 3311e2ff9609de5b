#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

// Which way a data exchange moves the values.
enum class DataDirection {
    kLoad,  // members to controls
    kSave,  // controls to members
};

// Moves values between a dialog's controls and its members, in one direction per run.
struct CDataExchange {
    HWND dialog;
    DataDirection direction;
};

// A check box: 0 shows unchecked, any other value checked; saving gives 0 or 1.
void DDX_Check(CDataExchange& exchange, int id, int32_t& value);
// A radio group from the button `firstId`, which must be a radio button that starts a group
// (WS_GROUP), up to the next control that starts another. The value is the index of the
// checked button among the group's radio buttons; saving gives -1 when none is checked. A
// first control that is not such a button is a mistake of the template: nothing is
// exchanged, and the value is left as it was.
void DDX_Radio(CDataExchange& exchange, int firstId, int32_t& value);

// A modal dialog from a template of the resource module. The dialog procedure stores the
// object at WM_INITDIALOG and hands every message to the virtual handlers.
class CDialog {
public:
    CDialog(UINT templateId, HWND parent);
    virtual ~CDialog() = default;
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // IDOK or IDCANCEL as the dialog ended, or -1 when it could not be created. Given no
    // parent, the dialog belongs to the last active popup of the root owner of the thread's
    // active window, or of the main window when no window is active. Every enabled window from
    // the owner up to its root owner is disabled while the dialog is open, and exactly those
    // are enabled again when it ends. A handler that throws ends the dialog, and then the
    // result is IDCANCEL.
    INT_PTR DoModal();
    // Where DoModal finds the main window; it is asked only when no window is active.
    void SetMainWindowSource(HWND (*findMainWindow)()) { findMainWindow_ = findMainWindow; }

    HWND GetSafeHwnd() const { return window_; }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(window_, id); }
    // Runs DoDataExchange in one direction; the exchange has no validation that can fail.
    void UpdateData(DataDirection direction);
    // Centres the dialog over its owner, or over the work area when it has none, and keeps it
    // inside the work area of the owner's monitor.
    void CenterWindow();
    void EndDialog(INT_PTR result);

protected:
    virtual void DoDataExchange(CDataExchange& exchange);
    // Moves the members into the controls; returns TRUE so that the system sets the focus.
    virtual BOOL OnInitDialog();
    // Takes the controls' values and ends the dialog with IDOK.
    virtual void OnOK();
    virtual void OnCancel();
    // A command from a control other than OK and Cancel; true when handled.
    virtual bool OnCommand(int id, int notification);
    virtual void OnDestroy();

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void DisableOwnerChain(HWND owner);
    void EnableOwnerChainAgain();

    UINT templateId_;
    HWND parent_;
    HWND (*findMainWindow_)() = nullptr;
    std::vector<HWND> disabledOwners_;
    HWND window_ = nullptr;
    bool handlerFailed_ = false;
};
