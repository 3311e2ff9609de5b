/*
 * Holds one library reference; Unload clears the handle, so repeating it does nothing.
 */
#include "PluginModule.h"

PluginModule::PluginModule(const char* fileName) : module_(LoadLibraryA(fileName)) {}

PluginModule::~PluginModule()
{
    Unload();
}

void PluginModule::Unload()
{
    if (module_ != nullptr)
        FreeLibrary(module_);
    module_ = nullptr;
}
