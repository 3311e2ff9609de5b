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
// acknowledges every message box the plug-in shows and keeps its text. Every wait is bounded.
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
    void AnswerDialog();
    // Presses OK on a message box of the plug-in, if one shows within the wait.
    bool AcknowledgeMessage(DWORD waitMs);

    DialogAnswers answers_;
    std::vector<std::string> messages_;
    std::string refusal_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};
