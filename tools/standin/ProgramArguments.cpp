/*
 * Copies the arguments after the first into strings of its own, then frees the system's block;
 * empty on failure.
 */
#include "ProgramArguments.h"

#include <windows.h>
#include <shellapi.h>

std::vector<std::wstring> ProgramArguments()
{
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (argv == nullptr)
        return {};
    std::vector<std::wstring> args(argv + (count > 0 ? 1 : 0), argv + count);
    LocalFree(argv);
    return args;
}
