// The two entry points by which the host identifies the plug-in and its one menu command.
#include "EntryPointGuard.h"
#include "EntryPoints.h"
#include "FieldText.h"
#include "res/resource.h"

namespace {

// The names under which the module exports its per-page and pass procedures.
constexpr char kPageProcName[] = "KerrowProc";
constexpr char kTreePassProcName[] = "Vel_InitTreePass";

constexpr int32_t kLeadWord = 1;
constexpr int32_t kTailWord = 1582;

// A text that cannot be loaded leaves the host's field as it was.
template <size_t FieldSize>
void CopyStringToField(char (&field)[FieldSize], UINT stringId)
{
    CString text;
    if (text.LoadString(stringId))
        CopyToField(field, text);
}

}  // namespace

extern "C" int __cdecl Vel_GetPluginInfo(PluginInfo* info)
{
    if (info == nullptr || info->size < kPluginInfoMinSize)
        return 0;
    return RunEntryPoint([info] {
        info->leadWord = kLeadWord;
        info->tailWord = kTailWord;
        CString title;
        if (title.LoadString(IDS_PLUGIN_TITLE) || title.LoadString(IDS_PLUGIN_TITLE_SHORT))
            CopyToField(info->title, title);
        return 1;
    });
}

extern "C" int __cdecl Vel_GetMenuItemInfo(int index, MenuItemInfo* item)
{
    if (item == nullptr || item->size < kMenuItemInfoMinSize)
        return 0;
    return RunEntryPoint([index, item] {
        item->flagWordB = 0;
        if (index != 0)
            return 0;
        item->flagWordA = 1;
        CopyStringToField(item->caption, IDS_MENU_CAPTION);
        CopyStringToField(item->descriptionA, IDS_MENU_DESCRIPTION);
        CopyStringToField(item->descriptionB, IDS_MENU_DESCRIPTION);
        CopyToField(item->procName, kPageProcName);
        if (item->size >= kMenuItemInfoFullSize)
            CopyToField(item->initProcName, kTreePassProcName);
        return 1;
    });
}
