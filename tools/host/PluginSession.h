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

    enum class PassResult { Exported, Cancelled, Failed };
    // Runs start, every page and end. The end call is made only when the start proceeded.
    PassResult ExportDocument(const std::vector<DocumentPage>& pages, std::string& error);

private:
    HMODULE module_ = nullptr;
    PluginIdentity identity_;
};
