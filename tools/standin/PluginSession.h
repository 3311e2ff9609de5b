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
    // The start of the plug-in's string `id` (UTF-8), up to its first format field; empty
    // when the module lacks it.
    std::string MessageStart(UINT id) const;

    // What a pass handed to the plug-in, for the host's summary.
    struct PassReport {
        size_t handedByKind[kWebPage + 1] = {};  // by PageKind
        size_t unreadable = 0;        // pages not read, or whose conversion failed
        size_t titleCharactersReplaced = 0;  // of the names of the pages handed
    };
    enum class PassResult { Exported, Cancelled, Failed };
    // Runs start, every page and end; the end call is made only when the start proceeded.
    // Each page's content is read when its turn comes and released after the plug-in's call;
    // a page that cannot be read is told on stderr and skipped. On a long pass the progress
    // goes to stderr once a second.
    PassResult ExportDocument(const std::vector<DocumentPage>& pages, PassReport& report,
                              std::string& error);

private:
    HMODULE module_ = nullptr;
    PluginIdentity identity_;
};
