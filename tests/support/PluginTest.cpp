#include "PluginTest.h"

#include "Registry.h"
#include "TempFiles.h"

void PluginTest::SetUp()
{
    ResetPluginKey();
}

void PluginTest::TearDown()
{
    UnloadPlugin();
    ResetPluginKey();
}

void PluginTest::LoadPlugin()
{
    plugin_ = std::make_unique<PluginModule>();
    ASSERT_TRUE(plugin_->IsLoaded()) << "Kerrow.dll did not load: " << GetLastError();
}

void PluginTest::UnloadPlugin()
{
    plugin_.reset();
}

PassOutput::PassOutput(const std::string& path) : path_(path)
{
    file_.Open(path.c_str(), CStdioFile::modeCreate | CStdioFile::modeWrite | CStdioFile::typeText);
}

std::string PassOutput::Finish()
{
    file_.Close();
    return ReadFileBytes(path_);
}
