#include "ModuleImage.h"

#include <cstring>

namespace {

IMAGE_NT_HEADERS* Headers(HMODULE module)
{
    auto* base = reinterpret_cast<BYTE*>(module);
    return reinterpret_cast<IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
}

size_t Align4(size_t offset)
{
    return (offset + 3) & ~size_t(3);
}

// A node starts with its length, its value's length, its type (1 = text) and its key.
VersionNode ParseNode(const BYTE* data, size_t length)
{
    VersionNode node;
    WORD nodeLength, valueLength, type;
    std::memcpy(&nodeLength, data, 2);
    std::memcpy(&valueLength, data + 2, 2);
    std::memcpy(&type, data + 4, 2);
    if (nodeLength > length)
        nodeLength = static_cast<WORD>(length);
    const auto* key = reinterpret_cast<const wchar_t*>(data + 6);
    node.key = key;
    size_t offset = Align4(6 + (node.key.size() + 1) * 2);
    node.isText = type == 1;
    size_t valueBytes = node.isText ? valueLength * 2u : valueLength;
    if (offset + valueBytes > nodeLength)
        valueBytes = nodeLength > offset ? nodeLength - offset : 0;
    node.value.assign(data + offset, data + offset + valueBytes);
    offset = Align4(offset + valueBytes);
    while (offset + 6 <= nodeLength) {
        WORD childLength;
        std::memcpy(&childLength, data + offset, 2);
        if (childLength == 0)
            break;
        node.children.push_back(ParseNode(data + offset, nodeLength - offset));
        offset = Align4(offset + childLength);
    }
    return node;
}

}  // namespace

std::vector<std::string> ExportedNames(HMODULE module)
{
    std::vector<std::string> names;
    auto* base = reinterpret_cast<BYTE*>(module);
    const IMAGE_DATA_DIRECTORY& directory =
        Headers(module)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (directory.VirtualAddress == 0)
        return names;
    auto* exports = reinterpret_cast<IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
    auto* nameOffsets = reinterpret_cast<DWORD*>(base + exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        names.push_back(reinterpret_cast<const char*>(base + nameOffsets[i]));
    return names;
}

std::vector<std::string> ImportedDlls(HMODULE module)
{
    std::vector<std::string> dlls;
    auto* base = reinterpret_cast<BYTE*>(module);
    const IMAGE_DATA_DIRECTORY& directory =
        Headers(module)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0)
        return dlls;
    for (auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         import->Name != 0; ++import)
        dlls.push_back(reinterpret_cast<const char*>(base + import->Name));
    return dlls;
}

const VersionNode* VersionNode::Child(const wchar_t* childKey) const
{
    for (const VersionNode& child : children) {
        if (child.key == childKey)
            return &child;
    }
    return nullptr;
}

std::wstring VersionNode::Text() const
{
    std::wstring text(reinterpret_cast<const wchar_t*>(value.data()), value.size() / 2);
    return text.substr(0, text.find(L'\0'));
}

VersionNode ReadVersionResource(HMODULE module)
{
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(16));
    if (found == nullptr)
        return VersionNode();
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    return ParseNode(data, SizeofResource(module, found));
}
