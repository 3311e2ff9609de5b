#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "PluginModule.h"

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
