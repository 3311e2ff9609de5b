#include "ExportSettings.h"

#include "framework/ModuleExitList.h"
#include "framework/RegKey.h"

const char kSettingsKey[] = "Software\\Brannick\\Veloma\\Plugins\\Kerrow";

namespace {

constexpr char kRecentFilesBase[] = "Files";

// Set when the module is loaded; cleared before the one load, which then runs once whether it
// succeeds or not.
bool loadPending = true;

struct OptionValue {
    const char* name;
    int32_t ExportSettings::*field;
};

// The six options in the order they are read and written.
constexpr OptionValue kOptionValues[] = {
    {"IncludeHtml", &ExportSettings::includeHtml},
    {"IncludeFullPath", &ExportSettings::includeFullPath},
    {"RTFAction", &ExportSettings::rtfAction},
    {"ConfirmForPages", &ExportSettings::confirmForPages},
    {"DisplayResultFile", &ExportSettings::displayResultFile},
    {"UTF8Output", &ExportSettings::utf8Output},
};

}  // namespace

void ExportSettings::LoadFromRegistry()
{
    RegKey key;
    if (key.Open(HKEY_CURRENT_USER, kSettingsKey, KEY_QUERY_VALUE) != ERROR_SUCCESS)
        return;
    recentFiles.ReadFromRegistry(key.Get(), kRecentFilesBase);
    for (const OptionValue& option : kOptionValues) {
        DWORD value = 0;
        if (QueryDwordValue(key.Get(), option.name, value) == ERROR_SUCCESS)
            this->*option.field = static_cast<int32_t>(value);
    }
}

void ExportSettings::SaveToRegistry() const
{
    RegKey key;
    if (key.Create(HKEY_CURRENT_USER, kSettingsKey, KEY_ALL_ACCESS) != ERROR_SUCCESS)
        return;
    recentFiles.WriteToRegistry(key.Get(), kRecentFilesBase);
    for (const OptionValue& option : kOptionValues)
        SetDwordValue(key.Get(), option.name, static_cast<DWORD>(this->*option.field));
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
