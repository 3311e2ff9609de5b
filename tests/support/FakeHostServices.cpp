// The host services that a host executable exports; the test executable that links this file
// exports them by name through its module definition.
#include "FakeHost.h"

FakeHostState& FakeHost()
{
    static FakeHostState state;
    return state;
}

void ResetFakeHost()
{
    FakeHost() = FakeHostState();
}

extern "C" HWND WINAPI VHK_GetMainWnd()
{
    ++FakeHost().mainWindowCalls;
    return FakeHost().mainWindow;
}

extern "C" int32_t WINAPI VHK_ConvertText(const void* content, BSTR* text, int32_t mode)
{
    FakeHostState& host = FakeHost();
    ++host.convertCalls;
    host.lastContent = content;
    host.lastMode = mode;
    host.lastBstrReceived = *text;
    if (host.duringConversion)
        host.duringConversion();
    if (host.convertResult != 0) {
        // This host releases the caller's string and leaves a new one in its place.
        SysFreeString(*text);
        *text = host.convertToNull
                    ? nullptr
                    : SysAllocStringLen(host.convertedText.data(),
                                        static_cast<UINT>(host.convertedText.size()));
    }
    host.lastBstrLeft = *text;
    return host.convertResult;
}

extern "C" int WINAPI VHK_MessageBoxWithCheckBox(const char* text, UINT type,
                                                 const char* checkLabel, int32_t* checkState)
{
    FakeHostState& host = FakeHost();
    ++host.questionCalls;
    host.lastQuestion = text;
    host.lastCheckLabel = checkLabel;
    host.lastQuestionType = type;
    host.lastCheckState = checkState;
    host.lastCheckStateSeen = *checkState;
    if (host.duringQuestion)
        host.duringQuestion();
    if (host.checkStateAfterQuestion >= 0)
        *checkState = host.checkStateAfterQuestion;
    return host.questionAnswer;
}
