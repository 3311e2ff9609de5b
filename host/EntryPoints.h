#pragma once
// The plug-in's exported entry points, plain C functions with the C calling convention. Each
// returns 1 when it handled the call and 0 when it refused it.
#include "HostRecords.h"

extern "C" {
int __cdecl Vel_GetPluginInfo(PluginInfo* info);
int __cdecl Vel_GetMenuItemInfo(int index, MenuItemInfo* item);
int __cdecl KerrowProc(PageInfo* page);
int __cdecl Vel_InitTreePass(TreePassInfo* pass);
}

// Their pointer types, as a host that looks them up by name calls them.
using GetPluginInfoProc = decltype(&Vel_GetPluginInfo);
using GetMenuItemInfoProc = decltype(&Vel_GetMenuItemInfo);
using PageProc = decltype(&KerrowProc);
using TreePassProc = decltype(&Vel_InitTreePass);
