// The pure half of the drawer scan: which entries are skipped, the item of an entry, the split into drawers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Drawer/core/drawer_types.h"

// File attribute bits as the listing reports them.
const uint32_t kAttributeHidden = 0x2;
const uint32_t kAttributeSystem = 0x4;
const uint32_t kAttributeDirectory = 0x10;

// Hidden and system entries, "." and "..", desktop.ini, thumbs.db and unfinished downloads.
bool IsSkippedEntry(const std::wstring& name, uint32_t attributes);

// `folder` with one trailing back-slash (empty stays empty).
std::wstring WithTrailingBackslash(const std::wstring& folder);

// The item of one listed entry of `folderWithSlash`; the web-page check is the caller's.
DrawerItem MakeDrawerItem(const std::wstring& folderWithSlash, const std::wstring& name, uint32_t attributes,
                          uint64_t size);

// Refills every drawer's items from `all`: its own category, or for the Inbox every unclaimed one.
void SplitIntoDrawers(const std::vector<DrawerItem>& all, std::vector<DrawerTab>& tabs);

// The window acts on a folder-change notice only 300 ms or more after the last one it acted on.
const uint32_t kDirChangeQuietMs = 300;
inline bool DirChangeDue(uint32_t now, uint32_t lastHandled) { return now - lastHandled >= kDirChangeQuietMs; }
