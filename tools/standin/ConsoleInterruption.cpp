#include "ConsoleInterruption.h"

#include <windows.h>

#include <atomic>

namespace ConsoleInterruption {

namespace {

std::atomic<bool> requested{false};
HANDLE passEnded = nullptr;  // set once no pass runs any more; lives as long as the process

// The system gives a handler of a closing console about five seconds before it ends the
// process; the pass is waited for a little less.
constexpr DWORD kCloseWaitMs = 4000;

BOOL WINAPI OnControl(DWORD event)
{
    requested = true;
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && passEnded != nullptr)
        WaitForSingleObject(passEnded, kCloseWaitMs);
    return TRUE;
}

}  // namespace

void Watch()
{
    passEnded = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnControl, TRUE);
}

bool Requested()
{
    return requested;
}

void PassEnded()
{
    if (passEnded != nullptr)
        SetEvent(passEnded);
}

}  // namespace ConsoleInterruption
