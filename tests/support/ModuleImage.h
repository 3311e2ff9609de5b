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
