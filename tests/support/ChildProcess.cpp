#include "ChildProcess.h"

namespace {

// The job of this process's children, made once; its one handle is this process's and is
// not inherited, so that it closes when this process ends.
HANDLE ChildrenJob()
{
    static const HANDLE job = [] {
        HANDLE made = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (made != nullptr && !SetInformationJobObject(made, JobObjectExtendedLimitInformation,
                                                        &limits, sizeof(limits))) {
            CloseHandle(made);
            made = nullptr;
        }
        return made;
    }();
    return job;
}

}  // namespace

bool StartChildProcess(std::wstring command, bool inheritHandles, STARTUPINFOW& startup,
                       PROCESS_INFORMATION& process)
{
    HANDLE job = ChildrenJob();
    if (job == nullptr)
        return false;
    // Started suspended, so that it runs no code, and starts no child of its own, outside
    // the job.
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, inheritHandles ? TRUE : FALSE,
                        CREATE_SUSPENDED, nullptr, nullptr, &startup, &process))
        return false;
    if (!AssignProcessToJobObject(job, process.hProcess)) {
        TerminateProcess(process.hProcess, 99);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        process = PROCESS_INFORMATION();
        return false;
    }
    ResumeThread(process.hThread);
    return true;
}
