/*
 * Brackets each test with key resets; unloading precedes the last one, so nothing stored during
 * unload survives.
 */
#include "PluginTest.h"

#include "Registry.h"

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
