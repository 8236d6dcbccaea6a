/*
 * Pins down the text rules for locations with fixed literals: the parent of a path, the shown name
 * of a known folder, joining, the last component, containment and the containing folder. A
 * location is either a file path or a name that starts with "::", and both kinds run through the
 * same helpers. Nothing here creates files or folders.
 */
#include "Drawer/core/locations.h"

#include <gtest/gtest.h>

namespace {

TEST(Locations, ParentLocation) {
  struct Case {
    const wchar_t* location;
    const wchar_t* parent;
  } cases[] = {{L"C:\\Users\\Ann", L"C:\\Users"}, {L"C:\\Users", L"C:\\"},  {L"C:\\", L"::ThisPC"},
               {L"::ThisPC", L""},                {L"::thispc", L""},        {L"::QuickAccess", L""},
               {L"", L""},                        {L"C:\\a\\", L"C:\\a"},    {L"\\\\server\\share\\dir", L"\\\\server\\share"},
               {L"\\\\server", L"\\"},            {L"ab\\c", L"ab"}};
  for (const Case& c : cases) EXPECT_EQ(ParentLocation(c.location), c.parent) << c.location;
}

// Known folders take the shell's name; where the interface is Chinese and the shell answers with the
// folder's own English name, the Chinese one.
TEST(Locations, KnownFolderShownName) {
  struct Case {
    const wchar_t* shell;
    const wchar_t* folder;
    bool chineseUi;
    const wchar_t* want;
  } cases[] = {
      {L"\u684C\u9762", L"Desktop", true, L"\u684C\u9762"},  // Wine names the desktop in Chinese
      {L"Downloads", L"Downloads", true, L"\u4E0B\u8F7D"},     // and leaves the downloads in English
      {L"downloads", L"Downloads", true, L"\u4E0B\u8F7D"},
      {L"", L"Downloads", true, L"\u4E0B\u8F7D"},
      {L"Downloads", L"Downloads", false, L"Downloads"},
      {L"Bureau", L"Desktop", false, L"Bureau"},             // the shell's own language wins
      {L"", L"Downloads", false, L"Downloads"},
  };
  for (const Case& c : cases) {
    // Every row passes the same Chinese name, even those for Desktop, so the first row passes only
    // if the shell's own answer is kept.
    EXPECT_EQ(KnownFolderShownName(c.shell, c.folder, L"\u4E0B\u8F7D", c.chineseUi), c.want) << c.shell;
  }
}

TEST(Locations, NamesAndTests) {
  EXPECT_TRUE(IsThisPc(L"::THISPC"));
  // This PC has the "::" prefix yet does not count as virtual, unlike the two names below.
  EXPECT_FALSE(IsVirtualLocation(L"::ThisPC"));
  EXPECT_TRUE(IsVirtualLocation(L"::sectionrule"));
  EXPECT_TRUE(IsVirtualLocation(L"::QuickAccess"));
  EXPECT_EQ(JoinPath(L"C:", L"x"), L"C:\\x");
  EXPECT_EQ(JoinPath(L"", L"x"), L"\\x");
  EXPECT_EQ(JoinPath(L"C:\\a\\", L"x"), L"C:\\a\\x");

  struct Case {
    const wchar_t* path;
    bool proper;
  } cases[] = {{L"C:\\Temp\\..", false}, {L"C:\\Temp\\.\\", false}, {L"C:\\", true}, {L"\\\\", false},
               {L"", false},             {L"C:/a/b//", true},        {L"name", true}};
  for (const Case& c : cases) EXPECT_EQ(HasProperLastComponent(c.path), c.proper) << c.path;

  EXPECT_TRUE(IsSameOrUnderFolder(L"C:\\windows", L"C:\\Windows"));
  EXPECT_TRUE(IsSameOrUnderFolder(L"C:\\Windows\\Temp", L"C:\\Windows"));
  // A shared prefix is not enough; the match has to end at a separator.
  EXPECT_FALSE(IsSameOrUnderFolder(L"C:\\WindowsApps", L"C:\\Windows"));
  EXPECT_FALSE(IsSameOrUnderFolder(L"C:\\Win", L"C:\\Windows"));
}

TEST(Locations, ContainingFolder) {
  // Drawer view and search results show the parent; browsing that very folder shows nothing.
  EXPECT_EQ(ContainingFolderFor(L"C:\\d\\f.txt", 0, L""), L"C:\\d");
  // The parent C:\d equals the browsed folder despite the other case and the trailing separator.
  EXPECT_EQ(ContainingFolderFor(L"C:\\d\\f.txt", 0, L"c:\\D\\"), L"");
  EXPECT_EQ(ContainingFolderFor(L"C:\\d\\f.txt", 1, L"C:\\d"), L"C:\\d");
  EXPECT_EQ(ContainingFolderFor(L"C:\\d\\f.txt", 0, L"C:\\e"), L"C:\\d");
  EXPECT_EQ(ContainingFolderFor(L"C:\\f.txt", 0, L"C:\\"), L"");
  EXPECT_EQ(ContainingFolderFor(L"::SectionRule", 0, L""), L"");
  EXPECT_EQ(ContainingFolderFor(L"nofolder", 0, L""), L"");
}

}  // namespace
