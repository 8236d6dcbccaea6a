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
bool IsSkippedEntry(const wchar_t* name, size_t length, uint32_t attributes);
inline bool IsSkippedEntry(const std::wstring& name, uint32_t attributes) {
  return IsSkippedEntry(name.c_str(), name.size(), attributes);
}

// `folder` with one trailing back-slash (empty stays empty).
std::wstring WithTrailingBackslash(const std::wstring& folder);

// The item of one listed entry of `folderWithSlash`; the web-page check is the caller's.
DrawerItem MakeDrawerItem(const std::wstring& folderWithSlash, const std::wstring& name, uint32_t attributes,
                          uint64_t size);
// The same written over `item`, whose strings keep their storage when it is large enough.
void FillDrawerItem(DrawerItem& item, const std::wstring& folderWithSlash, const wchar_t* name, size_t nameLength,
                    uint32_t attributes, uint64_t size);

// Lists of items refilled in place, so that a rescan of much the same folder allocates next to nothing:
// each element is overwritten and keeps its strings' storage, and the elements a shorter list no longer
// needs wait in `spare` for a longer one. NextItemSlot gives element `used` (then counts it), EndItemSlots
// cuts the list to `used`.
DrawerItem& NextItemSlot(std::vector<DrawerItem>& list, size_t& used, std::vector<DrawerItem>& spare);
void EndItemSlots(std::vector<DrawerItem>& list, size_t used, std::vector<DrawerItem>& spare);

// Refills every drawer's items from `all`: its own category, or for the Inbox every unclaimed one.
void SplitIntoDrawers(const std::vector<DrawerItem>& all, std::vector<DrawerTab>& tabs, std::vector<DrawerItem>& spare);

// The window acts on a folder-change notice only 300 ms or more after the last one it acted on.
const uint32_t kDirChangeQuietMs = 300;
inline bool DirChangeDue(uint32_t now, uint32_t lastHandled) { return now - lastHandled >= kDirChangeQuietMs; }
