#pragma once
#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <functional>
#include <string>

// What the test executable's VHK_ services answer, and what they were asked. Each test sets
// the answers it needs after ResetFakeHost().
struct FakeHostState {
    HWND mainWindow = nullptr;
    int mainWindowCalls = 0;

    int questionAnswer = IDYES;
    int32_t checkStateAfterQuestion = -1;  // -1 leaves the check box as it was
    int questionCalls = 0;
    std::string lastQuestion;  // ANSI
    std::string lastCheckLabel;
    UINT lastQuestionType = 0;
    int32_t lastCheckStateSeen = -1;
    int32_t* lastCheckState = nullptr;

    int32_t convertResult = 1;
    std::wstring convertedText;
    bool convertToNull = false;  // leave a null BSTR behind after a successful conversion
    int convertCalls = 0;
    const void* lastContent = nullptr;
    int32_t lastMode = -1;
    BSTR lastBstrReceived = nullptr;
    BSTR lastBstrLeft = nullptr;

    // What the host does from inside its question box and its conversion, before it answers.
    std::function<void()> duringQuestion;
    std::function<void()> duringConversion;
};

FakeHostState& FakeHost();
void ResetFakeHost();
