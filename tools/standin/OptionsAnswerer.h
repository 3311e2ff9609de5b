#pragma once
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// The options a person would set in the plug-in's dialog, given on the host's command line.
struct DialogAnswers {
    std::string outputPath;  // UTF-8, typed into the file field
    int rtfAction = 1;       // 0 skip, 1 convert
    bool includeHtml = true;
    bool includeFullPath = true;
    bool confirmForPages = false;
    bool displayResultFile = false;
    bool utf8Output = false;
    bool markdownOutput = false;
};

// Answers the plug-in's options dialog through its own windows, as a person at the screen
// would: sets the options, types the path, presses OK and confirms an overwrite. A message
// that refuses the path cancels the dialog, and is kept as the refusal. Until Stop(), it then
// acknowledges every message box the plug-in shows and keeps its text. Every wait ends within
// its bound or at Stop(), which also ends a wait for a window at once.
//
// During the pass it looks among the windows when the system tells it that a window of the
// process was made or shown, not on a clock: a pass of many pages shows no window, and a look
// every few milliseconds is requests to the Wine server that queue beside the readers' files.
// It looks on a clock while it waits for the dialog, while a dialog window of the process is
// made but not yet shown (Wine tells of a window's making, not of its showing), and throughout
// if the system refused to tell.
class OptionsAnswerer {
public:
    explicit OptionsAnswerer(const DialogAnswers& answers);
    ~OptionsAnswerer();
    OptionsAnswerer(const OptionsAnswerer&) = delete;
    OptionsAnswerer& operator=(const OptionsAnswerer&) = delete;

    // Ends the watch and returns the texts of the messages shown (UTF-8), oldest first.
    std::vector<std::string> Stop();
    // After Stop(): the message with which the dialog refused the path (UTF-8); empty if none.
    const std::string& Refusal() const { return refusal_; }

private:
    void Run();
    // True when the dialog showed and was answered.
    bool AnswerDialog();
    // Presses OK on a message box of the plug-in, if one shows within the wait.
    bool AcknowledgeMessage(DWORD waitMs);
    // The plug-in's dialog (or else one of its message boxes) once it shows; nullptr when none
    // shows within `timeoutMs` (INFINITE: until Stop()) or Stop() was called.
    HWND FindKerrowWindow(bool wantDialog, DWORD timeoutMs);
    // Waits up to `waitMs` for the system to tell of a top-level window of the process made or
    // shown; false once Stop() was called.
    bool WaitForWindow(DWORD waitMs);

    DialogAnswers answers_;
    std::vector<std::string> messages_;
    std::string refusal_;
    std::atomic<bool> stopping_{false};
    HANDLE stop_;  // manual-reset, set by Stop(): ends the wait it finds and every later one
    bool toldOfWindows_ = false;  // the system tells this thread of the windows made
    std::thread thread_;
};
