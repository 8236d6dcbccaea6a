// The drawer's own menus as data: the main menu, the "+" menu, the history menu and the own part of
// the shell context menu. The Windows side turns the entries into popup menus.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum MenuEntryFlags : uint32_t {
  kMenuGrayed = 1,
  kMenuChecked = 2,
  kMenuSeparator = 4,
  kMenuSubmenu = 8,     // a popup item; the entries of level 1 that follow belong to it
  kMenuOwnerDraw = 16,  // the header item: disabled, drawn by the window
};

struct MenuEntry {
  uint32_t id = 0;
  std::wstring text;  // as the menu takes it: every "&" of the shown text doubled
  uint32_t flags = 0;
  int level = 0;  // 1 inside the preceding submenu
};

using LocalizeFn = const wchar_t* (*)(const wchar_t* text);

// Main-menu and context-menu command ids.
const uint32_t kCmdHeader = 4242;
const uint32_t kCmdExit = 19;
const uint32_t kCmdAutostart = 20;
const uint32_t kCmdDrawerFolder = 21;
const uint32_t kCmdRestoreFolder = 22;
const uint32_t kCmdDeleteTab = 12;
const uint32_t kCmdNewTabFirst = 100;  // + category 0..7
const uint32_t kCmdHistoryFirst = 60;  // + FolderHistory index
const int kHistoryMenuMax = 12;
const uint32_t ID_CTX_BROWSE_PARENT = 0x9000;
const uint32_t ID_CTX_COPY_PATH = 0x9001;
const uint32_t ID_CTX_BROWSE_IN_EXPLORER = 0x9002;
const uint32_t ID_CTX_SET_DRAWER_FOLDER = 0x9003;

extern const wchar_t kMakerName[];  // "Kestu"

struct MainMenuInputs {
  LocalizeFn localize = nullptr;
  const std::wstring* categoryNames = nullptr;  // kCategoryCount names
  std::vector<int32_t> tabCategories;           // per tab
  int clickedTab = -1;                          // TabIndexAtPoint of the right click
  std::wstring drawerRootName;                  // display name; empty root gives "Desktop"
  bool drawerRootSet = false;
  bool autostart = false;
  std::wstring readyVersion;  // empty: no update waiting
};

std::vector<MenuEntry> BuildMainMenu(const MainMenuInputs& in);

// The "+" menu: the eight categories, grayed where a tab has that category; with all of them grayed, a
// grayed line below says that every category has its drawer (the main menu's "new tab" list too).
std::vector<MenuEntry> BuildAddTabMenu(const std::wstring* categoryNames, const std::vector<int32_t>& tabCategories,
                                       LocalizeFn localize = nullptr);

// One entry per folder (at most 12), or the grayed placeholder.
std::vector<MenuEntry> BuildHistoryMenu(LocalizeFn localize, const std::vector<std::wstring>& folders);

// The own commands on top of the shell context menu; empty when the anchor allows none.
std::vector<MenuEntry> BuildOwnContextCommands(LocalizeFn localize, const std::wstring& anchor, bool anchorIsDirectory,
                                               bool searchMode, bool hasContainingFolder);

// The targets that lie in the same folder as the first one (compared ignoring case), in order: a shell
// menu bound to one folder must not see items of another folder as its children.
std::vector<std::wstring> TargetsInFirstFolder(const std::vector<std::wstring>& paths);
