#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PluginModule.h"
#include "framework/CStdioFile.h"

// A test that loads Kerrow.dll afresh against a clean registry key, as a host would after a
// restart, and unloads it at the end.
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the module; the settings it reads are those stored before this call.
    void LoadPlugin();
    void UnloadPlugin();
    PluginModule& Plugin() { return *plugin_; }

private:
    std::unique_ptr<PluginModule> plugin_;
};

// An output file opened as the start of a pass opens it, to hand to the per-page procedure.
class PassOutput {
public:
    explicit PassOutput(const std::string& path);
    CStdioFile* Object() { return &file_; }
    // Closes the file and returns its bytes.
    std::string Finish();

private:
    std::string path_;
    CStdioFile file_;
};
