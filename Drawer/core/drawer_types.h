// The drawer's vocabulary: drawers (tabs), their items and the item categories.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// -1 Inbox (a drawer's category only), 0 documents, 1 images, 2 audio and video, 3 archives,
// 4 programs, 5 shortcuts, 6 folders, 7 other.
using FileCategory = int32_t;
const FileCategory kCategoryInbox = -1;
const FileCategory kCategoryDocuments = 0;
const FileCategory kCategoryImages = 1;
const FileCategory kCategoryMedia = 2;
const FileCategory kCategoryArchives = 3;
const FileCategory kCategoryPrograms = 4;
const FileCategory kCategoryShortcuts = 5;
const FileCategory kCategoryFolders = 6;
const FileCategory kCategoryOther = 7;
const int kCategoryCount = 8;

struct DrawerItem {
  std::wstring path;  // folder, one back-slash, name
  std::wstring name;
  uint64_t size = 0;  // 0 for folders
  FileCategory category = kCategoryOther;
  int32_t subKind = -1;
  int32_t typeRow = -1;
  uint64_t writeTime = 0;  // last-write FILETIME as the scan found it (0 = not scanned)
};

struct DrawerTab {
  std::wstring name;
  uint32_t accent = 0;  // COLORREF
  FileCategory category = kCategoryInbox;
  std::vector<DrawerItem> items;
};
