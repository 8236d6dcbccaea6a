// The drawer program's panel window under Wine: placed at the right edge, full size, tabs added.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/Drawer/test_hook_ids.h"
#include "tests/support/win_process.h"

using namespace testsupport;

namespace {

HWND WaitForDrawerWindow(DWORD pid) { return WaitForVisibleWindow(L"CASKEL", pid, 20000); }

// A fresh start of the test build; its window, or null.
HWND StartDrawer(Process* p) {
  CloseAll(L"CASKEL");
  *p = Start(BinFolder() + L"\\testbin\\Caskel.exe");
  return p->handle ? WaitForDrawerWindow(p->pid) : nullptr;
}

// What the screen shows in a rectangle, as 0x00RRGGBB pixels, top row first.
struct ScreenShot {
  int x0 = 0, y0 = 0, w = 0, h = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[(y - y0) * w + (x - x0)]; }
  // Mean of the three channels.
  int Level(int x, int y) const {
    uint32_t p = At(x, y);
    return static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
  }
};

ScreenShot Capture(const RECT& r) {
  ScreenShot shot;
  shot.x0 = r.left;
  shot.y0 = r.top;
  shot.w = r.right - r.left;
  shot.h = r.bottom - r.top;
  shot.pixels.assign(static_cast<size_t>(shot.w) * shot.h, 0);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), shot.w, -shot.h, 1, 32, BI_RGB};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap) {
    HGDIOBJ old = SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, shot.w, shot.h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    const uint32_t* p = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < shot.pixels.size(); ++i) shot.pixels[i] = p[i] & 0xFFFFFF;
    SelectObject(dc, old);
    DeleteObject(bitmap);
  }
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return shot;
}

TEST(CaskelPanel, FullSizeWindowAtTheRightEdgeTakesTabs) {
  Process p;
  HWND window = StartDrawer(&p);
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
  // Collapsed: the tabs' places show the desktop (black under Xvfb).
  ASSERT_TRUE(SendMessageTimeoutW(window, kTestHookSetReveal, 0, 0, SMTO_BLOCK, 5000, &count));
  const int H = r.bottom - r.top, stripTop = (H - (34 + 4 * 94)) / 2;
  auto tabY = [&](int i) { return r.top + stripTop + i * 94; };
  ScreenShot hidden;
  ASSERT_TRUE(WaitUntil(
      [&] {
        hidden = Capture(r);
        return hidden.Level(r.right - 20, tabY(1) + 10) < 20;
      },
      5000));
  ASSERT_TRUE(SendMessageTimeoutW(window, kTestHookSetReveal, 100, 0, SMTO_BLOCK, 5000, &count));
  GetWindowRect(window, &r);
  EXPECT_EQ(r.right, work.right);  // painting keeps the placement
  // Revealed: four light tabs and the "+" in the strip column, the rest of the window see-through.
  ScreenShot shown;
  EXPECT_TRUE(WaitUntil(
      [&] {
        shown = Capture(r);
        return shown.Level(r.right - 30, tabY(0) + 10) > 100;
      },
      5000));
  for (int i = 0; i < 4; ++i) {
    EXPECT_GT(shown.Level(r.right - 30, tabY(i) + 10), 100) << "tab " << i;
    EXPECT_LT(shown.Level(r.right - 30, tabY(i) - 4), 60) << "gap above tab " << i;
  }
  EXPECT_GT(shown.Level(r.right - 30, tabY(4) + 17), 100);  // the "+"
  EXPECT_LT(shown.Level(r.right - 30, tabY(4) + 34 + 12), 20);  // below it
  for (int x : {r.left + 10, r.left + 150, r.right - 60}) EXPECT_LT(shown.Level(x, tabY(1) + 10), 20) << x;
  EXPECT_TRUE(IsWindow(window));
  CloseAll(L"CASKEL");
  EXPECT_EQ(WaitForSingleObject(p.handle, 10000), WAIT_OBJECT_0);
  CloseHandle(p.handle);
}

// All nine drawers: every tab and the "+" stay inside the window on a 1280 x 800 screen.
TEST(CaskelPanel, NineTabsAndThePlusStayOnScreen) {
  Process p;
  HWND window = StartDrawer(&p);
  ASSERT_TRUE(window);
  DWORD_PTR count = 0;
  for (int category = 0; category < 8; ++category) {
    ASSERT_TRUE(SendMessageTimeoutW(window, kTestHookAddTab, static_cast<WPARAM>(category), 3, SMTO_BLOCK, 5000, &count));
  }
  ASSERT_EQ(count, 9u);
  ASSERT_TRUE(SendMessageTimeoutW(window, kTestHookSetReveal, 100, 0, SMTO_BLOCK, 5000, &count));
  RECT r;
  GetWindowRect(window, &r);
  const int H = r.bottom - r.top;
  DWORD_PTR plus = 0, last = 0;
  ASSERT_TRUE(SendMessageTimeoutW(window, kTestHookTabTop, 9, 0, SMTO_BLOCK, 5000, &plus));
  ASSERT_TRUE(SendMessageTimeoutW(window, kTestHookTabTop, 8, 0, SMTO_BLOCK, 5000, &last));
  EXPECT_LE(static_cast<int>(plus) + 34, H - 10) << H;
  // The ninth tab and the "+" are painted where they are reached.
  ScreenShot shown;
  EXPECT_TRUE(WaitUntil(
      [&] {
        shown = Capture(r);
        return shown.Level(r.right - 30, r.top + static_cast<int>(plus) + 17) > 100;
      },
      5000));
  EXPECT_GT(shown.Level(r.right - 30, r.top + static_cast<int>(last) + 10), 100);
  EXPECT_LT(shown.Level(r.right - 30, r.top + static_cast<int>(plus) + 34 + 6), 20);  // below the "+"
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
