/*
 * Reads and fills a combo box by sending window messages to a handle it keeps but does not own;
 * each text is fetched in two steps, its length first and then the characters.
 */
#include "CComboBox.h"

int CComboBox::GetCount() const
{
    return static_cast<int>(SendMessageA(window_, CB_GETCOUNT, 0, 0));
}

void CComboBox::GetLBText(int index, CString& text) const
{
    LRESULT length = SendMessageA(window_, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR) {
        text.Empty();
        return;
    }
    char* buffer = text.GetBufferSetLength(static_cast<int>(length));
    LRESULT copied = SendMessageA(window_, CB_GETLBTEXT, static_cast<WPARAM>(index),
                                  reinterpret_cast<LPARAM>(buffer));
    // CB_ERR is -1, so a row that fails between the two messages is given length 0 and leaves the
    // text empty.
    text.ReleaseBuffer(copied == CB_ERR ? 0 : static_cast<int>(copied));
}

int CComboBox::AddString(const char* text) const
{
    return static_cast<int>(SendMessageA(window_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}

CString CComboBox::GetWindowText() const
{
    CString text;
    int length = GetWindowTextLengthA(window_);
    char* buffer = text.GetBufferSetLength(length);
    // The size passed counts the terminating NUL, the returned length does not.
    int copied = ::GetWindowTextA(window_, buffer, length + 1);
    text.ReleaseBuffer(copied);
    return text;
}

void CComboBox::SetWindowText(const char* text) const
{
    ::SetWindowTextA(window_, text);
}
