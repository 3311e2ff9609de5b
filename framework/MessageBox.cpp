/*
 * Shows message boxes through one MessageBoxA call, which the string-table overload reaches after
 * loading its text.
 */
#include "MessageBox.h"

#include "CString.h"
#include "CWinApp.h"

int AfxMessageBox(const char* text, UINT type)
{
    return MessageBoxA(GetActiveWindow(), text, AfxGetAppName(), type);
}

int AfxMessageBox(UINT stringId, UINT type)
{
    CString text;
    if (!text.LoadString(stringId))
        return 0;
    return AfxMessageBox(text, type);
}
