/*
 * Keeps one total for the whole module, which must be set to 0 at a pass's start because telling
 * it doesn't clear it.
 */
#include "ReplacedCharacters.h"

#include <climits>

#include "framework/CString.h"
#include "framework/MessageBox.h"
#include "res/resource.h"

namespace {
size_t replacedInPass = 0;
}

void StartCountingReplacedCharacters()
{
    replacedInPass = 0;
}

void CountReplacedCharacters(size_t count)
{
    replacedInPass += count;
}

void TellReplacedCharacters()
{
    if (replacedInPass == 0)
        return;
    // Format gets an int, so a larger total shows as INT_MAX.
    int shown = replacedInPass > INT_MAX ? INT_MAX : static_cast<int>(replacedInPass);
    CString message;
    if (message.Format(IDS_CHARACTERS_REPLACED, shown))
        AfxMessageBox(message, MB_ICONEXCLAMATION);
}
