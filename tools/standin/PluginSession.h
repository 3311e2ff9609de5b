#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "DocumentTree.h"

// What the plug-in told the host about itself (ANSI texts).
struct PluginIdentity {
    std::string title;
    std::string caption;
    std::string descriptionA;
    std::string descriptionB;
    std::string pageProcName;
    std::string passProcName;
};

// A plug-in module loaded by the host, identified, and able to run an export pass over a
// document by the procedure names its menu item reported.
class PluginSession {
public:
    PluginSession() = default;
    ~PluginSession();
    PluginSession(const PluginSession&) = delete;
    PluginSession& operator=(const PluginSession&) = delete;

    // Loads and identifies the module; false, with the reason in `error`, when it fails.
    bool Load(const std::wstring& modulePath, std::string& error);
    const PluginIdentity& Identity() const { return identity_; }
    // The start of the plug-in's string `id` as the plug-in shows it in the ANSI code page
    // (UTF-8), up to its first format field; empty when the module lacks it.
    std::string MessageStart(UINT id) const;

    // What a pass handed to the plug-in, for the host's summary.
    struct PassReport {
        size_t handedByKind[kWebPage + 1] = {};  // by PageKind
        size_t unreadable = 0;        // pages not read, or whose conversion failed
        size_t titleCharactersReplaced = 0;  // of the names of the pages handed
        size_t pagesTaken = 0;  // pages handed or skipped before the pass ended
        std::vector<size_t> handed;  // the pages handed to the plug-in, in order
    };
    // Exported: every page was taken. OutOfMemory and Interrupted: the pass was ended early,
    // with the pages taken before.
    enum class PassResult { Exported, Cancelled, Failed, OutOfMemory, Interrupted };
    // Runs start, every page and end; the end call is made whenever the start proceeded, so
    // that the pages already handed over reach the file whatever ends the pass. Each page's
    // content is read when its turn comes and released after the plug-in's call; a page that
    // cannot be read is told on stderr and skipped. A request to stop (Ctrl-C) ends the pass
    // at the next page boundary. On a long pass the progress goes to stderr once a second.
    PassResult ExportDocument(const std::vector<DocumentPage>& pages, PassReport& report,
                              std::string& error);

private:
    HMODULE module_ = nullptr;
    PluginIdentity identity_;
};
