// The drawer's menus as data.
#include <gtest/gtest.h>

#include <string>

#include "Drawer/core/drawer_types.h"
#include "Drawer/window/menu_model.h"
#include "common/ui_strings.h"

namespace {

// Hands the source string back untouched, so a test that uses it can expect the Chinese text
// written in the code.
const wchar_t* Same(const wchar_t* text) { return text; }
const wchar_t* English(const wchar_t* text) { return LocalizeForLanguage(text, 0x0409); }
const wchar_t* Chinese(const wchar_t* text) { return LocalizeForLanguage(text, 0x0804); }

// The position is the category number: the row with id kCmdNewTabFirst + k must carry kNames[k].
const std::wstring kNames[kCategoryCount] = {L"Docs", L"Images", L"Media", L"Archives",
                                             L"Programs", L"Shortcuts", L"Folders", L"Other"};

// The pointer leads into the vector that was searched, so it holds only while that vector lives
// and is not changed. A temporary menu will do inside a single EXPECT, where it lasts until the
// comparison is done.
const MenuEntry* Find(const std::vector<MenuEntry>& m, uint32_t id) {
  for (const MenuEntry& e : m) {
    if (e.id == id && !(e.flags & kMenuSeparator)) return &e;
  }
  return nullptr;
}

// The folder row reads as its label, a blank in English, and the folder's name.
TEST(MainMenu, TheDrawerFolderRowKeepsItsNameApartFromItsLabel) {
  const struct {
    LocalizeFn localize;
    bool rootSet;
    const wchar_t* text;
  } cases[] = {{English, false, L"Drawer folder: Desktop"},
               {English, true, L"Drawer folder: Work"},
               {Chinese, false, L"抽屉目录：桌面"},
               {Chinese, true, L"抽屉目录：Work"}};
  for (const auto& c : cases) {
    MainMenuInputs in;
    in.localize = c.localize;
    in.categoryNames = kNames;
    in.drawerRootSet = c.rootSet;
    // The name is set in every case, so the rows without a root prove that the flag decides: they
    // expect Desktop although Work is given.
    in.drawerRootName = L"Work";
    EXPECT_EQ(Find(BuildMainMenu(in), kCmdDrawerFolder)->text, c.text);
  }
}

TEST(MainMenu, DeleteOnlyForRealTabsAndCategoriesGrayedWhereATabExists) {
  MainMenuInputs in;
  in.localize = Same;
  in.categoryNames = kNames;
  // The entries are categories, and clickedTab is a position among them: position 2 holds category
  // 3. Categories 0 and 3 are taken here, so just those two rows are grayed below.
  in.tabCategories = {kCategoryInbox, 0, 3};
  in.clickedTab = 0;  // the Inbox
  std::vector<MenuEntry> m = BuildMainMenu(in);
  ASSERT_GE(m.size(), 3u);
  EXPECT_EQ(m[0].id, kCmdHeader);
  EXPECT_TRUE(m[0].flags & kMenuOwnerDraw);
  EXPECT_EQ(m[0].text, L"Kestu");
  EXPECT_TRUE(m[1].flags & kMenuSeparator);
  EXPECT_TRUE(m[2].flags & kMenuSubmenu);
  EXPECT_EQ(Find(m, kCmdDeleteTab), nullptr);
  for (int k = 0; k < kCategoryCount; ++k) {
    const MenuEntry* e = Find(m, kCmdNewTabFirst + k);
    ASSERT_TRUE(e);
    // The menu is a flat list, and level 1 places the row inside the submenu that m[2] opens.
    EXPECT_EQ(e->level, 1);
    EXPECT_EQ(e->text, kNames[k]);
    EXPECT_EQ((e->flags & kMenuGrayed) != 0, k == 0 || k == 3) << k;
  }
  EXPECT_EQ(Find(m, kCmdDrawerFolder)->text, L"抽屉目录：桌面");
  EXPECT_EQ(Find(m, kCmdRestoreFolder), nullptr);
  // Row 203 offers the update and appears once readyVersion is filled, as happens below with
  // 1.4.2.
  EXPECT_EQ(Find(m, 203), nullptr);
  EXPECT_FALSE(Find(m, kCmdAutostart)->flags & kMenuChecked);
  EXPECT_EQ(m.back().id, kCmdExit);

  in.clickedTab = 2;
  in.drawerRootSet = true;
  in.drawerRootName = L"Work";
  in.autostart = true;
  in.readyVersion = L"1.4.2";
  m = BuildMainMenu(in);
  EXPECT_TRUE(Find(m, kCmdDeleteTab));
  EXPECT_EQ(Find(m, kCmdDrawerFolder)->text, L"抽屉目录：Work");
  EXPECT_TRUE(Find(m, kCmdRestoreFolder));
  EXPECT_TRUE(Find(m, kCmdAutostart)->flags & kMenuChecked);
  EXPECT_EQ(Find(m, 203)->text, L"安装更新 1.4.2");
  in.clickedTab = 7;  // no such tab
  EXPECT_EQ(Find(BuildMainMenu(in), kCmdDeleteTab), nullptr);
}

TEST(Menus, AddTabHistoryAndOwnContextCommands) {
  std::vector<MenuEntry> add = BuildAddTabMenu(kNames, {kCategoryInbox, 0, 1});
  ASSERT_EQ(add.size(), 8u);
  EXPECT_TRUE(add[0].flags & kMenuGrayed);
  EXPECT_TRUE(add[1].flags & kMenuGrayed);
  EXPECT_FALSE(add[2].flags & kMenuGrayed);
  // With every category present, all eight are grayed and a grayed line below says why, in both menus.
  std::vector<int32_t> all = {kCategoryInbox};
  for (int32_t k = 0; k < kCategoryCount; ++k) all.push_back(k);
  std::vector<MenuEntry> full = BuildAddTabMenu(kNames, all, Same);
  ASSERT_EQ(full.size(), 10u);
  for (int k = 0; k < 8; ++k) EXPECT_TRUE(full[k].flags & kMenuGrayed) << k;
  EXPECT_TRUE(full[8].flags & kMenuSeparator);
  EXPECT_EQ(full[9].text, L"每个类别都已有抽屉");
  EXPECT_TRUE(full[9].flags & kMenuGrayed);
  // A localizer does not by itself add the reason line: with six categories still free the menu
  // keeps its eight rows.
  EXPECT_EQ(BuildAddTabMenu(kNames, {kCategoryInbox, 0, 1}, Same).size(), 8u);
  MainMenuInputs menuIn;
  menuIn.localize = Same;
  menuIn.categoryNames = kNames;
  menuIn.tabCategories = all;
  std::vector<MenuEntry> main = BuildMainMenu(menuIn);
  const MenuEntry* why = nullptr;
  for (const MenuEntry& e : main) {
    if (e.text == L"每个类别都已有抽屉") why = &e;
  }
  ASSERT_NE(why, nullptr);
  EXPECT_EQ(why->level, 1);

  std::vector<MenuEntry> none = BuildHistoryMenu(Same, {});
  ASSERT_EQ(none.size(), 1u);
  // The lone row of an empty history is a notice, grayed and with id 0 instead of a history
  // command.
  EXPECT_EQ(none[0].id, 0u);
  EXPECT_TRUE(none[0].flags & kMenuGrayed);
  std::vector<std::wstring> folders;
  for (int i = 0; i < 14; ++i) folders.push_back(L"C:\\A&B\\" + std::to_wstring(i));
  std::vector<MenuEntry> h = BuildHistoryMenu(Same, folders);
  // Fourteen folders go in and twelve rows come out. The last row's id is kCmdHistoryFirst + 11,
  // so an id less the first gives the folder's position.
  ASSERT_EQ(h.size(), 12u);
  // A single & in a Windows menu marks the access key and is not drawn, so the folder A&B must be
  // written A&&B.
  EXPECT_EQ(h[0].text, L"C:\\A&&B\\0");
  EXPECT_EQ(h[11].id, kCmdHistoryFirst + 11);

  EXPECT_TRUE(BuildOwnContextCommands(Same, L"", false, false, false).empty());
  EXPECT_TRUE(BuildOwnContextCommands(Same, L"::quickaccess", false, false, false).empty());
  std::vector<MenuEntry> plain = BuildOwnContextCommands(Same, L"C:\\d\\a.txt", false, false, true);
  ASSERT_EQ(plain.size(), 4u);  // three commands and one separator
  EXPECT_EQ(plain[3].text, L"把所在目录设为桌面抽屉");
  std::vector<MenuEntry> search = BuildOwnContextCommands(Same, L"C:\\d", true, true, true);
  ASSERT_EQ(search.size(), 6u);
  EXPECT_EQ(search[3].text, L"设为桌面抽屉目录");
  EXPECT_EQ(search[5].id, ID_CTX_BROWSE_PARENT);
  EXPECT_EQ(BuildOwnContextCommands(Same, L"C:\\d", true, true, false).size(), 4u);
}

// Puts ampersands into one string, the exit label, to show that localized text is escaped like
// data. The input is compared as a std::wstring because comparing the two pointers would compare
// addresses.
const wchar_t* WithAmpersands(const wchar_t* text) {
  return std::wstring(text) == L"退出" ? L"E&xit & close" : text;
}

TEST(Menus, AmpersandsFromDataAndStringsAreShownAsTheyAre) {
  // Covers an ampersand in the middle, a pair and one at the end. Each is doubled by itself, so
  // the pair in A&&B becomes four.
  const std::wstring names[kCategoryCount] = {L"Docs",     L"Images",    L"Audio & video", L"A&&B",
                                              L"Programs", L"Shortcuts", L"Folders",       L"Other&"};
  MainMenuInputs in;
  in.localize = WithAmpersands;
  in.categoryNames = names;
  in.drawerRootSet = true;
  in.drawerRootName = L"R&D";
  std::vector<MenuEntry> main = BuildMainMenu(in);
  std::vector<MenuEntry> add = BuildAddTabMenu(names, {});
  std::vector<MenuEntry> history = BuildHistoryMenu(Same, {L"C:\\R&D"});
  std::vector<MenuEntry> own = BuildOwnContextCommands(WithAmpersands, L"C:\\d", true, false, false);
  struct Case {
    // Points into main, add, history and own, which is why those menus are kept in named variables
    // until the loop is done.
    const MenuEntry* entry;
    std::wstring text;
  } cases[] = {
      {Find(main, kCmdNewTabFirst + 2), L"Audio && video"},
      {Find(main, kCmdNewTabFirst + 3), L"A&&&&B"},
      {Find(main, kCmdExit), L"E&&xit && close"},
      {Find(add, kCmdNewTabFirst + 2), L"Audio && video"},
      {Find(add, kCmdNewTabFirst + 7), L"Other&&"},
      {Find(history, kCmdHistoryFirst), L"C:\\R&&D"},
      {Find(own, ID_CTX_COPY_PATH), L"复制目标文件路径"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.entry, nullptr) << c.text;
    EXPECT_EQ(c.entry->text, c.text);
  }
  const MenuEntry* folder = Find(main, kCmdDrawerFolder);
  ASSERT_NE(folder, nullptr);
  EXPECT_NE(folder->text.find(L"R&&D"), std::wstring::npos);
  EXPECT_EQ(Find(main, kCmdHeader)->text, kMakerName);  // drawn by the window, not by the menu
}

TEST(Menus, ShellMenuTargetsStayInTheFirstItemsFolder) {
  // The first item sets the folder, and folders are compared whole and without regard to case:
  // c:\A matches C:\a, while C:\a\sub and D:\b do not. Two paths remain, each in its own spelling.
  std::vector<std::wstring> mixed = {L"C:\\a\\x.txt", L"D:\\b\\x.txt", L"c:\\A\\y.txt", L"C:\\a\\sub\\z.txt"};
  std::vector<std::wstring> same = TargetsInFirstFolder(mixed);
  ASSERT_EQ(same.size(), 2u);
  EXPECT_EQ(same[1], L"c:\\A\\y.txt");
  EXPECT_TRUE(TargetsInFirstFolder({}).empty());
}

}  // namespace
