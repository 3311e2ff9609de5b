#pragma once
// The records that the host hands to the plug-in's entry points. Their byte layouts are fixed
// by the host: 32-bit little-endian words, 4-byte pointers, NUL-terminated ANSI texts.
#include <cstddef>
#include <cstdint>

static_assert(sizeof(void*) == 4, "the host's records hold 32-bit pointers");

struct PluginInfo {
    uint32_t size;
    int32_t leadWord;
    char title[520];
    int32_t tailWord;
};

struct MenuItemInfo {
    uint32_t size;
    char caption[260];
    char descriptionA[260];
    char descriptionB[260];
    char procName[260];
    int32_t flagWordA;
    uint8_t unused1048[12];
    int32_t flagWordB;
    uint8_t unused1064[12];
    uint8_t unused1076[4];
    char initProcName[260];  // only in records of at least kMenuItemInfoFullSize bytes
};

struct TreePassInfo {
    uint32_t unused0;
    int32_t isStart;
    void* userData;
    int32_t proceed;
};

struct PageInfo {
    uint32_t size;
    uint8_t unused4[32];
    const char* path;
    int32_t passOver;
    const char* title;
    uint8_t unused48[4];
    const void* content;
    uint8_t unused56[4];
    int32_t needsConversion;
    uint8_t unused64[8];
    int32_t pageKind;
    uint8_t unused76[4];
    void* userData;
};

// The smallest records the plug-in accepts.
constexpr uint32_t kPluginInfoMinSize = 532;
constexpr uint32_t kMenuItemInfoMinSize = 1076;
constexpr uint32_t kMenuItemInfoFullSize = 1340;
constexpr uint32_t kPageInfoMinSize = 84;

// The kinds of page the host names; any other value is a kind the plug-in never exports.
enum PageKind : int32_t {
    kTextPage = 0,
    kOtherPage = 1,  // a page the host keeps in a form of its own, never exported
    kFormattedTextPage = 2,
    kWebPage = 3,
};

static_assert(offsetof(PluginInfo, leadWord) == 4, "PluginInfo layout");
static_assert(offsetof(PluginInfo, title) == 8, "PluginInfo layout");
static_assert(offsetof(PluginInfo, tailWord) == 528, "PluginInfo layout");
static_assert(sizeof(PluginInfo) == kPluginInfoMinSize, "PluginInfo layout");

static_assert(offsetof(MenuItemInfo, caption) == 4, "MenuItemInfo layout");
static_assert(offsetof(MenuItemInfo, descriptionA) == 264, "MenuItemInfo layout");
static_assert(offsetof(MenuItemInfo, descriptionB) == 524, "MenuItemInfo layout");
static_assert(offsetof(MenuItemInfo, procName) == 784, "MenuItemInfo layout");
static_assert(offsetof(MenuItemInfo, flagWordA) == 1044, "MenuItemInfo layout");
static_assert(offsetof(MenuItemInfo, flagWordB) == 1060, "MenuItemInfo layout");
static_assert(offsetof(MenuItemInfo, initProcName) == 1080, "MenuItemInfo layout");
static_assert(offsetof(MenuItemInfo, initProcName) == kMenuItemInfoMinSize + 4,
              "MenuItemInfo layout");
static_assert(sizeof(MenuItemInfo) == kMenuItemInfoFullSize, "MenuItemInfo layout");

static_assert(offsetof(TreePassInfo, isStart) == 4, "TreePassInfo layout");
static_assert(offsetof(TreePassInfo, userData) == 8, "TreePassInfo layout");
static_assert(offsetof(TreePassInfo, proceed) == 12, "TreePassInfo layout");
static_assert(sizeof(TreePassInfo) == 16, "TreePassInfo layout");

static_assert(offsetof(PageInfo, path) == 36, "PageInfo layout");
static_assert(offsetof(PageInfo, passOver) == 40, "PageInfo layout");
static_assert(offsetof(PageInfo, title) == 44, "PageInfo layout");
static_assert(offsetof(PageInfo, content) == 52, "PageInfo layout");
static_assert(offsetof(PageInfo, needsConversion) == 60, "PageInfo layout");
static_assert(offsetof(PageInfo, pageKind) == 72, "PageInfo layout");
static_assert(offsetof(PageInfo, userData) == 80, "PageInfo layout");
static_assert(sizeof(PageInfo) == kPageInfoMinSize, "PageInfo layout");
