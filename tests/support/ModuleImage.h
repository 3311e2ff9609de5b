#pragma once
#include <windows.h>

#include <string>
#include <vector>

// What a loaded module's PE image declares: its export names and the DLLs it imports from.
std::vector<std::string> ExportedNames(HMODULE module);
std::vector<std::string> ImportedDlls(HMODULE module);

// One node of a version resource (VS_VERSIONINFO and the blocks and values inside it).
struct VersionNode {
    std::wstring key;
    std::vector<BYTE> value;
    bool isText = false;
    std::vector<VersionNode> children;
    const VersionNode* Child(const wchar_t* childKey) const;
    std::wstring Text() const;  // a text value without its NUL
};
// Parses the module's version resource; an empty node when it has none.
VersionNode ReadVersionResource(HMODULE module);

// A dialog template (DLGTEMPLATE) as stored in the module.
struct DialogItem {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    std::wstring className;  // standard classes by name: Button, Edit, Static, ComboBox, ...
    std::wstring text;
};
struct DialogTemplate {
    bool found = false;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::wstring caption;
    WORD pointSize = 0;
    std::wstring font;
    std::vector<DialogItem> items;
};
DialogTemplate ReadDialogTemplate(HMODULE module, WORD id, WORD language);
