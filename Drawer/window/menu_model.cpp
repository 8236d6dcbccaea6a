/*
 * Builds the popup menus as flat lists of entries in display order. Nesting is carried by the
 * level alone: a submenu's entries follow its head at level 1, so the order of the Add calls is
 * the menu's structure. Separators, notes and submenu heads have id 0, the same value TrackMenu
 * returns on cancel, so a command needs a nonzero id.
 */
#include "Drawer/window/menu_model.h"

#include "Drawer/core/drawer_types.h"
#include "Drawer/core/locations.h"
#include "Drawer/core/text_helpers.h"

const wchar_t kMakerName[] = L"Kestu";

namespace {

bool HasCategory(const std::vector<int32_t>& categories, int k) {
  for (int32_t c : categories) {
    if (c == k) return true;
  }
  return false;
}

// Texts come from data and the string table: "&" is doubled so that the menu shows it instead of
// underlining the next letter.
void Add(std::vector<MenuEntry>& m, uint32_t id, const std::wstring& text, uint32_t flags = 0, int level = 0) {
  MenuEntry e;
  e.id = id;
  e.text = text;
  // A folder named "R&D" is stored as "R&&D". Owner-drawn text is left alone, since the menu does
  // not interpret it.
  if (!(flags & kMenuOwnerDraw)) ReplaceAll(e.text, L"&", L"&&");
  e.flags = flags;
  e.level = level;
  m.push_back(e);
}

void Separator(std::vector<MenuEntry>& m) { Add(m, 0, L"", kMenuSeparator); }

// The eight categories, grayed where a tab has that category; when every one has, a grayed line says so.
void AddCategories(std::vector<MenuEntry>& m, const std::wstring* names, const std::vector<int32_t>& tabCategories,
                   int level, LocalizeFn localize) {
  // Counts categories, not tabs, so two tabs of one category add only 1. Category 3 gets id 103,
  // and ShowAddTabMenu subtracts kCmdNewTabFirst to get 3 back.
  int present = 0;
  for (int k = 0; k < kCategoryCount; ++k) {
    bool has = HasCategory(tabCategories, k);
    present += has ? 1 : 0;
    Add(m, kCmdNewTabFirst + k, names[k], has ? uint32_t{kMenuGrayed} : 0u, level);
  }
  if (present == kCategoryCount && localize) {
    Add(m, 0, L"", kMenuSeparator, level);
    Add(m, 0, localize(L"每个类别都已有抽屉"), kMenuGrayed, level);
  }
}

// Plain text replacement of the first "%ls", not printf formatting: a translated format without
// the placeholder comes back unchanged instead of misreading arguments.
std::wstring FormatVersion(const wchar_t* format, const std::wstring& version) {
  std::wstring out = format;
  size_t at = out.find(L"%ls");
  if (at != std::wstring::npos) out.replace(at, 3, version);
  return out;
}

}  // namespace

std::vector<MenuEntry> BuildMainMenu(const MainMenuInputs& in) {
  LocalizeFn L = in.localize;
  std::vector<MenuEntry> m;
  Add(m, kCmdHeader, kMakerName, kMenuOwnerDraw | kMenuGrayed);
  Separator(m);
  Add(m, 0, L(L"新建标签"), kMenuSubmenu);
  AddCategories(m, in.categoryNames, in.tabCategories, 1, L);
  // The index is -1 when the click hit no tab, so both bounds are checked before the lookup. The
  // inbox category gets no delete entry.
  int t = in.clickedTab;
  if (t >= 0 && t < static_cast<int>(in.tabCategories.size()) && in.tabCategories[t] != kCategoryInbox) {
    Add(m, kCmdDeleteTab, L(L"删除此标签"));
  }
  Separator(m);
  Add(m, kCmdDrawerFolder, std::wstring(L(L"抽屉目录：")) + (in.drawerRootSet ? in.drawerRootName : L(L"桌面")));
  if (in.drawerRootSet) Add(m, kCmdRestoreFolder, L(L"恢复默认（桌面）"));
  Add(m, kCmdAutostart, L(L"开机自启"), in.autostart ? uint32_t{kMenuChecked} : 0u);
  Separator(m);
  Add(m, 205, L(L"检查更新"));
  if (!in.readyVersion.empty()) Add(m, 203, FormatVersion(L(L"安装更新 %ls"), in.readyVersion));
  Add(m, 204, L(L"导出诊断包"));
  Add(m, 202, L(L"关于 Caskel"));
  Separator(m);
  Add(m, kCmdExit, L(L"退出"));
  return m;
}

std::vector<MenuEntry> BuildAddTabMenu(const std::wstring* categoryNames, const std::vector<int32_t>& tabCategories,
                                       LocalizeFn localize) {
  std::vector<MenuEntry> m;
  AddCategories(m, categoryNames, tabCategories, 0, localize);
  return m;
}

std::vector<MenuEntry> BuildHistoryMenu(LocalizeFn localize, const std::vector<std::wstring>& folders) {
  std::vector<MenuEntry> m;
  if (folders.empty()) {
    Add(m, 0, localize(L"暂无浏览记录"), kMenuGrayed);
    return m;
  }
  // The ids run from 60 to 71 at most, which keeps them below the category ids starting at 100.
  for (size_t j = 0; j < folders.size() && j < static_cast<size_t>(kHistoryMenuMax); ++j) {
    Add(m, kCmdHistoryFirst + static_cast<uint32_t>(j), folders[j]);
  }
  return m;
}

std::vector<MenuEntry> BuildOwnContextCommands(LocalizeFn localize, const std::wstring& anchor, bool anchorIsDirectory,
                                               bool searchMode, bool hasContainingFolder) {
  std::vector<MenuEntry> m;
  if (anchor.empty() || WideCompareNoCase(anchor, kQuickAccess) == 0 || WideCompareNoCase(anchor, kSectionRule) == 0) {
    return m;
  }
  Add(m, ID_CTX_COPY_PATH, localize(L"复制目标文件路径"));
  Add(m, ID_CTX_BROWSE_IN_EXPLORER, localize(L"用资源管理器浏览"));
  Separator(m);
  Add(m, ID_CTX_SET_DRAWER_FOLDER, localize(anchorIsDirectory ? L"设为桌面抽屉目录" : L"把所在目录设为桌面抽屉"));
  // The separator is added under the same condition as its entry, so the list never ends in a bare
  // line.
  if (searchMode && hasContainingFolder) {
    Separator(m);
    Add(m, ID_CTX_BROWSE_PARENT, localize(L"切换到父目录浏览"));
  }
  return m;
}

// The first path sets the folder and is itself part of the result. For C:\a\1, C:\b\2 and C:\A\3
// the first and third come back.
std::vector<std::wstring> TargetsInFirstFolder(const std::vector<std::wstring>& paths) {
  std::vector<std::wstring> same;
  if (paths.empty()) return same;
  std::wstring folder = ParentLocation(paths[0]);
  for (const std::wstring& p : paths) {
    if (WideCompareNoCase(ParentLocation(p), folder) == 0) same.push_back(p);
  }
  return same;
}
