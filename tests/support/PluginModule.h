#pragma once
#include <windows.h>

#include "host/EntryPoints.h"
#include "host/ProcAddress.h"

// Kerrow.dll loaded as a host loads it; unloaded at the end, so each test gets a fresh
// module with fresh settings.
class PluginModule {
public:
    explicit PluginModule(const char* fileName = "Kerrow.dll");
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    HMODULE Handle() const { return module_; }
    bool IsLoaded() const { return module_ != nullptr; }
    void Unload();

    // The exported procedure with exactly this name, or null.
    template <class Proc>
    Proc Find(const char* name) const
    {
        return ProcAddress<Proc>(module_, name);
    }

private:
    HMODULE module_;
};
