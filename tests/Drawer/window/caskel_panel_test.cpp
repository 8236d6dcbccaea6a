// The drawer program's panel window under Wine: placed at the right edge, full size, tabs added.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Drawer/test_hook_ids.h"
#include "tests/support/win_process.h"

using namespace testsupport;

namespace {

HWND WaitForDrawerWindow(DWORD pid) { return WaitForVisibleWindow(L"CASKEL", pid, 20000); }

TEST(CaskelPanel, FullSizeWindowAtTheRightEdgeTakesTabs) {
  CloseAll(L"CASKEL");
  Process p = Start(BinFolder() + L"\\testbin\\Caskel.exe");
  ASSERT_TRUE(p.handle);
  HWND window = WaitForDrawerWindow(p.pid);
  ASSERT_TRUE(window);

  RECT work, r;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  ASSERT_TRUE(WaitUntil(
      [&] {
        GetWindowRect(window, &r);
        return r.right - r.left == 374;
      },
      5000));
  EXPECT_EQ(r.right, work.right);
  EXPECT_EQ(r.top, work.top + 10);
  EXPECT_EQ(r.bottom - r.top, work.bottom - work.top - 20);

  DWORD_PTR count = 0;
  for (int category : {0, 1, 3}) {
    ASSERT_TRUE(SendMessageTimeoutW(window, kTestHookAddTab, static_cast<WPARAM>(category), 1449, SMTO_BLOCK, 5000,
                                    &count));
  }
  EXPECT_EQ(count, 4u);  // the Inbox and three more
  ASSERT_TRUE(SendMessageTimeoutW(window, kTestHookSetReveal, 100, 0, SMTO_BLOCK, 5000, &count));
  GetWindowRect(window, &r);
  EXPECT_EQ(r.right, work.right);  // painting keeps the placement
  EXPECT_TRUE(IsWindow(window));
  CloseAll(L"CASKEL");
  EXPECT_EQ(WaitForSingleObject(p.handle, 10000), WAIT_OBJECT_0);
  CloseHandle(p.handle);
}

std::wstring DesktopFolder() {
  PWSTR path = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Desktop, 0, nullptr, &path))) folder = path;
  CoTaskMemFree(path);
  return folder;
}

// The desktop's files in the open Inbox: the real program scans them and paints rows for them.
TEST(CaskelPanel, OpenInboxListsTheDesktopFiles) {
  CloseAll(L"CASKEL");
  std::wstring desktop = DesktopFolder();
  ASSERT_FALSE(desktop.empty());
  static const wchar_t* const kExt[] = {L"docx", L"pdf", L"png", L"mp3", L"zip", L"txt", L"xlsx", L"mp4",
                                        L"exe",  L"cpp", L"jpg", L"7z",  L"pptx", L"wav", L"md"};
  std::vector<std::wstring> made;
  for (int i = 0; i < 30; ++i) {
    std::wstring path = desktop + L"\\Quarterly notes " + std::to_wstring(i) + L"." + kExt[i % 15];
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, "data", 4, &written, nullptr);
    CloseHandle(h);
    made.push_back(path);
  }
  Process p = Start(BinFolder() + L"\\testbin\\Caskel.exe");
  ASSERT_TRUE(p.handle);
  HWND window = WaitForDrawerWindow(p.pid);
  ASSERT_TRUE(window);
  DWORD_PTR rows = 0;
  ASSERT_TRUE(SendMessageTimeoutW(window, kTestHookOpenTab, 0, 0, SMTO_BLOCK, 10000, &rows));
  EXPECT_GE(rows, 30u);  // the Inbox takes every file no other drawer claims
  EXPECT_TRUE(IsWindowVisible(window));
  DWORD_PTR saved = 0;
  EXPECT_TRUE(SendMessageTimeoutW(window, kTestHookSaveFrame, 0, 0, SMTO_BLOCK, 10000, &saved));
  EXPECT_EQ(saved, 1u);
  // A person looks at it: CASKEL_TEST_HOLD_MS keeps the drawer open for a screenshot.
  wchar_t hold[16] = {};
  if (GetEnvironmentVariableW(L"CASKEL_TEST_HOLD_MS", hold, 16)) Sleep(static_cast<DWORD>(_wtoi(hold)));
  CloseAll(L"CASKEL");
  EXPECT_EQ(WaitForSingleObject(p.handle, 10000), WAIT_OBJECT_0);
  CloseHandle(p.handle);
  for (const std::wstring& path : made) DeleteFileW(path.c_str());
}

}  // namespace
