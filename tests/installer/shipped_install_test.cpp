// The shipped installer end to end: a silent install starts the carried Caskel from the install folder,
// and a silent uninstall ends it and removes the folder.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/win_process.h"

using namespace testsupport;

namespace {

std::wstring InstallFolder() {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
  return std::wstring(path) + L"\\Programs\\Orvella";
}

bool InstalledDrawerRuns() {
  std::wstring expected = InstallFolder() + L"\\Caskel.exe";
  for (HWND w : WindowsOfClass(L"CASKEL")) {
    if (IsWindowVisible(w) && CompareStringOrdinal(ImageOfWindow(w).c_str(), -1, expected.c_str(), -1, TRUE) == CSTR_EQUAL) {
      return true;
    }
  }
  return false;
}

TEST(ShippedInstaller, SilentInstallStartsTheToolsAndUninstallRemovesThem) {
  std::wstring installer = BinFolder() + L"\\Orvella.exe";
  CloseAll(L"CASKEL");
  ASSERT_EQ(RunToExit(installer, L"/silent"), 0u);
  EXPECT_EQ(ReadBytes(InstallFolder() + L"\\Caskel.exe"), ReadBytes(BinFolder() + L"\\Caskel.exe"));
  EXPECT_TRUE(WaitUntil(InstalledDrawerRuns, 30000));
  EXPECT_TRUE(GetFileAttributesW((InstallFolder() + L"\\Lumvex.exe").c_str()) != INVALID_FILE_ATTRIBUTES);

  EXPECT_EQ(RunToExit(installer, L"--uninstall --silent"), 0u);
  EXPECT_TRUE(WaitUntil([] { return !InstalledDrawerRuns(); }, 5000));
  EXPECT_EQ(GetFileAttributesW(InstallFolder().c_str()), INVALID_FILE_ATTRIBUTES);
  CloseAll(L"OrvellaStubTool");
}

}  // namespace
