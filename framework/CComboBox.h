#pragma once
#include <windows.h>

#include "CString.h"

// A view of a combo-box control; it does not own the window.
class CComboBox {
public:
    explicit CComboBox(HWND window) : window_(window) {}

    int GetCount() const;
    // The text of one row of the list; empty when there is no such row.
    void GetLBText(int index, CString& text) const;
    int AddString(const char* text) const;
    CString GetWindowText() const;
    void SetWindowText(const char* text) const;

private:
    HWND window_;
};
