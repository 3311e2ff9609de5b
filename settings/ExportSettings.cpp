/*
 * Keeps one settings record per load of the module and moves it between memory and a key under the
 * current user. Load and save both walk kOptionTable through its member pointers, so a new row
 * there is read and written with no change here. GetExportSettings creates the record with its
 * defaults before the one load, which then overwrites only what it finds stored.
 */
#include "ExportSettings.h"

#include "OptionTable.h"
#include "framework/ModuleExitList.h"
#include "framework/RegKey.h"

const char kSettingsKey[] = "Software\\Brannick\\Veloma\\Plugins\\Kerrow";

namespace {

constexpr char kRecentFilesBase[] = "Files";

// Set when the module is loaded; cleared before the one load, which then runs once whether it
// succeeds or not.
bool loadPending = true;

}  // namespace

void ExportSettings::LoadFromRegistry()
{
    RegKey key;
    if (key.Open(HKEY_CURRENT_USER, kSettingsKey, KEY_QUERY_VALUE) != ERROR_SUCCESS)
        return;
    recentFiles.ReadFromRegistry(key.Get(), kRecentFilesBase);
    for (const OptionRow& option : kOptionTable) {
        DWORD value = 0;
        // A stored 0xFFFFFFFF becomes -1, and the cast in the save turns it back into 0xFFFFFFFF.
        if (QueryDwordValue(key.Get(), option.registryName, value) == ERROR_SUCCESS)
            this->*option.member = static_cast<int32_t>(value);
    }
}

void ExportSettings::SaveToRegistry() const
{
    RegKey key;
    if (key.Create(HKEY_CURRENT_USER, kSettingsKey, KEY_ALL_ACCESS) != ERROR_SUCCESS)
        return;
    recentFiles.WriteToRegistry(key.Get(), kRecentFilesBase);
    for (const OptionRow& option : kOptionTable)
        SetDwordValue(key.Get(), option.registryName, static_cast<DWORD>(this->*option.member));
}

ExportSettings& GetExportSettings()
{
    static ExportSettings* settings = nullptr;
    if (settings == nullptr)
        settings = NewModuleObject<ExportSettings>();
    if (loadPending) {
        loadPending = false;
        settings->LoadFromRegistry();
    }
    return *settings;
}
