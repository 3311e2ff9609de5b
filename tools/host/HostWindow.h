#pragma once
#include <windows.h>

#include <string>
#include <vector>

// How the stand-in host answers questions: shown to the user, or answered from its command
// line without a person.
struct QuestionAnswers {
    bool unattended = false;
    std::vector<std::string> declinedPages;  // ANSI page paths answered No
};

// The host's state that its exported services read.
struct HostWindow {
    HWND mainWindow = nullptr;
    QuestionAnswers answers;
};

HostWindow& Host();

// Creates the host's hidden main window, which owns what the plug-in opens with the shell.
bool CreateMainWindow();
