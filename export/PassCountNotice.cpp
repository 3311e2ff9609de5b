/*
 * Shows a count in a warning box, cut to INT_MAX because the string's %d takes an int.
 */
#include "PassCountNotice.h"

#include <climits>

#include "framework/CString.h"
#include "framework/MessageBox.h"

void TellPassCount(UINT messageId, size_t count)
{
    if (count == 0)
        return;
    int shown = count > INT_MAX ? INT_MAX : static_cast<int>(count);
    CString message;
    if (message.Format(messageId, shown))
        AfxMessageBox(message, MB_ICONEXCLAMATION);
}
