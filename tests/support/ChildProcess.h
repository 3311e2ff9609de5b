#pragma once
#include <windows.h>

#include <string>

// Starts `command` as a child process whose life ends with this one's: it runs in a job that
// ends every process in it once the process that made the job ends, also when the per-test
// limit ends a hung test's program. A child that outlived it would hold what it inherited,
// the output pipe CTest reads among it, and CTest would wait for that child to end. False,
// with nothing left running, when it could not be started so.
bool StartChildProcess(std::wstring command, bool inheritHandles, STARTUPINFOW& startup,
                       PROCESS_INFORMATION& process);
