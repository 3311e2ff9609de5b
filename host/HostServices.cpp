/*
 * Forwards calls to functions the host executable exports, finding each by name when called. Every
 * wrapper tests the pointer it found before calling through it, so a host lacking the export
 * yields null, 0 or false. No state is kept between calls.
 */
#include "HostServices.h"

#include "ProcAddress.h"

namespace {

using GetMainWndService = HWND(WINAPI*)();
using ConvertTextService = int32_t(WINAPI*)(const void* content, BSTR* text, int32_t mode);
using MessageBoxWithCheckBoxService = int(WINAPI*)(const char* text, UINT type,
                                                   const char* checkLabel, int32_t* checkState);

// Looked up in the host executable at every use: nothing is kept.
template <class Service>
Service FindHostService(const char* name)
{
    // A null module name means the process's executable, not this library.
    return ProcAddress<Service>(GetModuleHandleA(nullptr), name);
}

}  // namespace

namespace HostServices {

HWND GetMainWnd()
{
    auto service = FindHostService<GetMainWndService>("VHK_GetMainWnd");
    return service != nullptr ? service() : nullptr;
}

int32_t ConvertText(const void* content, BSTR* text, int32_t mode)
{
    auto service = FindHostService<ConvertTextService>("VHK_ConvertText");
    // A 0 can come from the service itself or from its absence; the result does not tell which.
    return service != nullptr ? service(content, text, mode) : 0;
}

bool MessageBoxWithCheckBox(const char* text, UINT type, const char* checkLabel,
                            int32_t* checkState, int* answer)
{
    auto service = FindHostService<MessageBoxWithCheckBoxService>("VHK_MessageBoxWithCheckBox");
    if (service == nullptr)
        return false;
    *answer = service(text, type, checkLabel, checkState);
    return true;
}

}  // namespace HostServices
