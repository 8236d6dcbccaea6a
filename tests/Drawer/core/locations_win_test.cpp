// The location helpers that ask the system.
#include "Drawer/core/locations.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include "Drawer/core/drawer_state.h"
#include "tests/Drawer/core/drawer_files.h"

using namespace drawertest;

namespace {

// The buffer starts zeroed, so a lookup that writes nothing yields an empty string, which the
// caller can test for.
std::wstring WindowsFolder() {
  wchar_t buffer[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_WINDOWS, nullptr, SHGFP_TYPE_CURRENT, buffer);
  return buffer;
}

TEST(LocationsWin, UsableAndRealFolders) {
  std::wstring folder = NewScratchFolder(L"locations_win_test");
  EXPECT_TRUE(IsUsablePath(folder));
  EXPECT_TRUE(IsUsablePath(L"C:\\"));
  // The parent folder exists, but a path ending in ".." is refused all the same.
  EXPECT_FALSE(IsUsablePath(folder + L"\\.."));
  EXPECT_FALSE(IsUsablePath(folder + L"\\missing"));
  EXPECT_TRUE(IsRealDirectory(folder));
  EXPECT_FALSE(IsRealDirectory(L"::ThisPC"));
  EXPECT_FALSE(IsRealDirectory(L""));
  // An existing file separates the two checks: it is a usable path but not a real directory.
  WriteBytes(folder + L"\\f.txt", "x");
  EXPECT_TRUE(IsUsablePath(folder + L"\\f.txt"));
  EXPECT_FALSE(IsRealDirectory(folder + L"\\f.txt"));
  RemoveTree(folder);
}

TEST(LocationsWin, SystemFolders) {
  std::wstring windows = WindowsFolder();
  // Stops here on an empty name, since the suffixes added below would otherwise form unrelated
  // paths.
  ASSERT_FALSE(windows.empty());
  EXPECT_FALSE(IsOutsideSystemFolders(windows));
  EXPECT_FALSE(IsOutsideSystemFolders(windows + L"\\Temp"));
  // Appending without a separator makes a sibling such as C:\WindowsApps, which begins with the
  // same text but lies outside.
  EXPECT_TRUE(IsOutsideSystemFolders(windows + L"Apps"));
  wchar_t appData[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData);
  EXPECT_FALSE(IsOutsideSystemFolders(std::wstring(appData) + L"\\Temp"));
  EXPECT_TRUE(IsOutsideSystemFolders(L"C:\\users\\Public"));
}

TEST(LocationsWin, DisplayNames) {
  EXPECT_EQ(LocationDisplayName(L""), L"");
  EXPECT_EQ(LocationDisplayName(L"::SectionRule"), L"");
  EXPECT_EQ(LocationDisplayName(L"::QuickAccess"), L"Quick access");
  EXPECT_EQ(LocationDisplayName(L"::thispc"), L"This PC");
  EXPECT_EQ(LocationDisplayName(L"C:\\Users\\Ann"), L"Ann");
  std::wstring drive = LocationDisplayName(L"C:\\");
  // The text before the drive letter depends on the machine, so only the last five characters, the
  // space and "(C:)", are compared.
  EXPECT_EQ(drive.substr(drive.size() - 5), L" (C:)") << drive;
  EXPECT_EQ(DriveDisplayName(L"C:\\"), drive);
  EXPECT_EQ(DriveDisplayName(L"Q:\\"), L"Local disk (Q:)");  // no such drive
}

TEST(LocationsWin, ContainingFolderFollowsTheView) {
  // ContainingFolderTarget takes only the path; the view comes from the globals BrowsePath and
  // SearchMode, so they are set before each call.
  BrowsePath = L"C:\\d";
  SearchMode = 0;
  EXPECT_EQ(ContainingFolderTarget(L"C:\\d\\f.txt"), L"");
  SearchMode = 1;
  EXPECT_EQ(ContainingFolderTarget(L"C:\\d\\f.txt"), L"C:\\d");
  // Puts the shared state back so that later tests do not start in a browsed folder.
  SearchMode = 0;
  BrowsePath.clear();
}

}  // namespace
