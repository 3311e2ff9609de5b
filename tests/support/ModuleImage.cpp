/*
 * Reads a loaded module's tables and resources straight from its memory. The export and import
 * lists start from the PE headers, while the version and dialog readers find a resource and walk
 * its packed binary layout. Both walks depend on alignment: each step must land on the next 4-byte
 * boundary or everything after it is misread.
 */
#include "ModuleImage.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// A module handle is the address the image is mapped at, so offsets from the headers can be added
// to it directly.
IMAGE_NT_HEADERS* Headers(HMODULE module)
{
    auto* base = reinterpret_cast<BYTE*>(module);
    return reinterpret_cast<IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
}

// Rounds up to a multiple of 4: 18 becomes 20, and 20 stays.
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
    // A child cannot claim more than what is left of its parent, nor the root more than the
    // resource.
    if (nodeLength > length)
        nodeLength = static_cast<WORD>(length);
    const auto* key = reinterpret_cast<const wchar_t*>(data + 6);
    node.key = key;
    // Six header bytes, then the key with its null: a 5-letter key ends at 6 + 12 = 18, so the
    // value starts at 20.
    size_t offset = Align4(6 + (node.key.size() + 1) * 2);
    node.isText = type == 1;
    // The length of a text value counts UTF-16 units, that of a binary value bytes.
    size_t valueBytes = node.isText ? valueLength * 2u : valueLength;
    // A value that would run past the node is cut: with the node 40 long and the value at 32, 12
    // bytes become 8.
    if (offset + valueBytes > nodeLength)
        valueBytes = nodeLength > offset ? nodeLength - offset : 0;
    node.value.assign(data + offset, data + offset + valueBytes);
    offset = Align4(offset + valueBytes);
    while (offset + 6 <= nodeLength) {
        WORD childLength;
        std::memcpy(&childLength, data + offset, 2);
        // A zero length would leave the offset where it is and the loop would never end.
        if (childLength == 0)
            break;
        node.children.push_back(ParseNode(data + offset, nodeLength - offset));
        offset = Align4(offset + childLength);
    }
    return node;
}

}  // namespace

// Functions exported by ordinal alone have no entry in the name table and so are not listed.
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
    // The import table has no count; a descriptor with a zero name ends it.
    for (auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         import->Name != 0; ++import)
        dlls.push_back(reinterpret_cast<const char*>(base + import->Name));
    return dlls;
}

// The result points into this node's own children, so it is valid only as long as they are. With
// equal keys the first one wins.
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
    // Cuts at the first null; without one, find gives npos and substr keeps the whole text.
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

namespace {

// Reads a name-or-number field; numbers of the standard control classes become their names.
std::wstring ReadNameOrNumber(const WORD*& at)
{
    // The word 0xFFFF says that a number follows in the next word, so two words are used up.
    // Otherwise the field is a null-terminated string, and an empty one takes a single word.
    if (*at == 0xFFFF) {
        WORD number = at[1];
        at += 2;
        switch (number) {
        case 0x80: return L"Button";
        case 0x81: return L"Edit";
        case 0x82: return L"Static";
        case 0x83: return L"ListBox";
        case 0x84: return L"ScrollBar";
        case 0x85: return L"ComboBox";
        default: return L"#" + std::to_wstring(number);
        }
    }
    std::wstring text(reinterpret_cast<const wchar_t*>(at));
    at += text.size() + 1;
    return text;
}

const WORD* AlignToDword(const WORD* at)
{
    return reinterpret_cast<const WORD*>((reinterpret_cast<uintptr_t>(at) + 3) & ~uintptr_t(3));
}

}  // namespace

// Expects the plain DLGTEMPLATE layout, not the extended one, whose fields stand at other offsets.
// When the resource is not there in this language, a default-constructed result comes back.
DialogTemplate ReadDialogTemplate(HMODULE module, WORD id, WORD language)
{
    DialogTemplate dialog;
    HRSRC found = FindResourceExW(module, MAKEINTRESOURCEW(5), MAKEINTRESOURCEW(id), language);
    if (found == nullptr)
        return dialog;
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    dialog.found = true;
    WORD count;
    std::memcpy(&dialog.style, data, 4);
    std::memcpy(&count, data + 8, 2);
    std::memcpy(&dialog.x, data + 10, 2);
    std::memcpy(&dialog.y, data + 12, 2);
    std::memcpy(&dialog.cx, data + 14, 2);
    std::memcpy(&dialog.cy, data + 16, 2);
    const auto* at = reinterpret_cast<const WORD*>(data + 18);
    // These two results are dropped, but the calls are needed to move the cursor on to the
    // caption.
    ReadNameOrNumber(at);  // menu
    ReadNameOrNumber(at);  // class
    dialog.caption = ReadNameOrNumber(at);
    // The size and font are present only with this style; reading them without it would eat into
    // the first item.
    if (dialog.style & DS_SETFONT) {
        dialog.pointSize = *at++;
        dialog.font = ReadNameOrNumber(at);
    }
    for (WORD i = 0; i < count; ++i) {
        // The strings before an item can end on any word, while the item itself starts on a 4-byte
        // boundary.
        at = AlignToDword(at);
        DialogItem item;
        const auto* bytes = reinterpret_cast<const BYTE*>(at);
        std::memcpy(&item.style, bytes, 4);
        std::memcpy(&item.exStyle, bytes + 4, 4);
        std::memcpy(&item.x, bytes + 8, 2);
        std::memcpy(&item.y, bytes + 10, 2);
        std::memcpy(&item.cx, bytes + 12, 2);
        std::memcpy(&item.cy, bytes + 14, 2);
        std::memcpy(&item.id, bytes + 16, 2);
        at = reinterpret_cast<const WORD*>(bytes + 18);
        item.className = ReadNameOrNumber(at);
        item.text = ReadNameOrNumber(at);
        WORD extra = *at++;
        at = reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(at) + extra);
        dialog.items.push_back(item);
    }
    return dialog;
}
