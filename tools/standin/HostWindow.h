#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DocumentTree.h"

// How the stand-in host answers questions: shown to the user, or answered from its command
// line without a person.
struct QuestionAnswers {
    bool unattended = false;
    std::vector<std::string> declinedPages;  // ANSI page paths answered No
};

// The host's state that its exported services read, and what they saw during a pass.
struct HostWindow {
    HWND mainWindow = nullptr;
    QuestionAnswers answers;
    size_t declinedPages = 0;       // page questions answered No
    const DocumentPage* page = nullptr;     // the page the plug-in is handed now
    PageContent* content = nullptr;         // and what it was handed
    bool conversionFailed = false;          // a conversion of that page failed
    bool conversionOutOfMemory = false;     // and failed for want of memory
};

HostWindow& Host();

// Creates the host's hidden main window, which owns what the plug-in opens with the shell.
bool CreateMainWindow();
