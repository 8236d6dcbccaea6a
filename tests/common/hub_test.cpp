// The hub window and the shared menu commands in a test process that serves as Lumvex's common layer,
// beside the real Lumvex.exe.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <type_traits>

#include "common/hub.h"
#include "common/hub_commands.h"
#include "common/hub_window.h"
#include "common/updater.h"
#include "tests/support/test_registry.h"
#include "tests/support/win_process.h"

using namespace testsupport;

namespace {

HWND Page(const wchar_t* className) { return FindWindowExW(HubWindow(), nullptr, className, nullptr); }
std::wstring Text(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return text;
}

// A message box of this process, closed with IDCANCEL; its text.
std::wstring CloseBoxOfThisProcess() {
  HWND box = nullptr;
  WaitUntil(
      [&] {
        box = FindWindowW(L"#32770", L"Orvella");
        DWORD pid = 0;
        if (box) GetWindowThreadProcessId(box, &pid);
        return box && pid == GetCurrentProcessId();
      },
      10000);
  if (!box) return L"<none>";
  wchar_t text[512] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 512);
  PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
  return text;
}

RECT ChildRect(HWND page, HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Each text of the Settings page's first and last rows fits its control on one line, in the control's
// own font, and the controls of a row do not overlap.
void ExpectSettingsTextsFit(HWND settings) {
  const int mark = GetSystemMetrics(SM_CXMENUCHECK);
  struct Fit {
    HWND control;
    int beside;  // room the control needs beside its text
  };
  HWND label = nullptr;
  for (HWND c = GetWindow(settings, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(c) == 2011 && !Text(c).empty()) label = c;
  }
  ASSERT_TRUE(label);
  const Fit fits[] = {{GetDlgItem(settings, 2001), mark}, {GetDlgItem(settings, 2002), mark}, {label, 0}};
  for (const Fit& f : fits) {
    std::wstring text = Text(f.control);
    HDC dc = GetDC(f.control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(f.control, WM_GETFONT, 0, 0)));
    SIZE line = {};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &line);
    RECT client;
    GetClientRect(f.control, &client);
    RECT wrapped = {0, 0, client.right, 0};
    DrawTextW(dc, text.c_str(), -1, &wrapped, DT_CALCRECT | DT_WORDBREAK);
    SelectObject(dc, old);
    ReleaseDC(f.control, dc);
    EXPECT_GE(client.right, line.cx + f.beside) << text;
    EXPECT_EQ(wrapped.bottom, line.cy) << text << " wraps";
    EXPECT_GE(client.bottom, line.cy) << text;
  }
  EXPECT_LE(ChildRect(settings, fits[0].control).right, ChildRect(settings, fits[1].control).left);
  EXPECT_LE(ChildRect(settings, label).right, ChildRect(settings, GetDlgItem(settings, 2005)).left);
  EXPECT_LE(ChildRect(settings, GetDlgItem(settings, 2005)).right, ChildRect(settings, GetDlgItem(settings, 2004)).left);
}

// HubInit runs once per process, and so does this walk through the hub beside a running bar.
TEST(Hub, SettingsAndAboutBesideTheBar) {
  static_assert(std::is_same<decltype(HubContext::logEnabled), std::atomic<bool>>::value,
                "the log flag is read by other threads");
  std::wstring log = BinFolder() + L"\\Lumvex-Hub.log";
  DeleteFileW(log.c_str());
  SetDword(L"LogEnabled", 1);
  SetDword(L"StartWithWindows", 0);
  SetDword(L"TabH", 32);
  SetDword(L"BarAutoHide", 1);
  SetDword(L"BarPos", 0);
  SetQword(L"StatSwitch", 12345);
  SetQword(L"StatFold", 7);

  // A second HubInit starts nothing: one start line, one upload thread.
  HubInit(GetModuleHandleW(nullptr), nullptr, HubToolTabsBar);
  HubInit(GetModuleHandleW(nullptr), nullptr, HubToolTabsBar);
  HubInit(GetModuleHandleW(nullptr), nullptr, HubToolDrawer);
  EXPECT_EQ(Hub.tool, HubToolTabsBar);
  std::string text = ReadBytes(log);
  size_t first = text.find("=== Lumvex hub init ===");
  EXPECT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find("=== Lumvex hub init ===", first + 1), std::string::npos) << text;
  ASSERT_TRUE(WaitUntil([] { return !UpdateProbeRunning(); }, 10000));

  Process bar = Start(BinFolder() + L"\\Lumvex.exe");
  HWND barWindow = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] {
        auto windows = WindowsOfClass(L"LumvexWindow", bar.pid);
        barWindow = windows.empty() ? nullptr : windows[0];
        return barWindow != nullptr;
      },
      20000));

  // One hub for two calls: Settings, then About on the same window.
  EXPECT_TRUE(HandleHubCommand(IDM_HUB_SETTINGS));
  HWND hub = HubWindow();
  ASSERT_TRUE(hub);
  EXPECT_TRUE(HandleHubCommand(IDM_HUB_ABOUT));
  EXPECT_EQ(HubWindow(), hub);
  EXPECT_EQ(WindowsOfClass(L"OrvellaHubWindow", GetCurrentProcessId()).size(), 1u);
  EXPECT_EQ(Text(hub), L"Lumvex");
  HWND about = Page(L"OrvellaAboutWindow");
  HWND settings = Page(L"OrvellaSettingsWindow");
  ASSERT_TRUE(about && settings);
  EXPECT_TRUE(IsWindowVisible(about));
  EXPECT_FALSE(IsWindowVisible(settings));
  RECT client;
  GetClientRect(hub, &client);
  EXPECT_EQ(client.right, 468);
  // About shows the counters.
  EXPECT_EQ(Text(GetDlgItem(about, 2106)).rfind(L"12.3k switches \u00B7 7 same-app folds \u00B7 busy: peak ", 0), 0u)
      << Text(GetDlgItem(about, 2106));
  EXPECT_NE(Text(GetDlgItem(about, 2104)).find(L"Lumvex \u00B7 Version 1.8.0"), std::wstring::npos);

  // The slider stepped from 32 to 40 saves at every step; the running bar takes the new height.
  EXPECT_TRUE(HandleHubCommand(IDM_HUB_SETTINGS));
  EXPECT_TRUE(IsWindowVisible(settings));
  HWND slider = GetDlgItem(settings, 2005);
  ExpectSettingsTextsFit(settings);
  EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 32);
  EXPECT_EQ(Text(GetDlgItem(settings, 2004)), L"32 px");
  for (int i = 0; i < 8; ++i) {
    SendMessageW(slider, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageW(slider, WM_KEYUP, VK_RIGHT, 0);
    if (i == 0) {
      EXPECT_EQ(ReadDword(L"TabH"), 33u);
    }
  }
  EXPECT_EQ(ReadDword(L"TabH"), 40u);
  EXPECT_EQ(Text(GetDlgItem(settings, 2004)), L"40 px");
  RECT r = {};
  EXPECT_TRUE(WaitUntil(
      [&] {
        GetWindowRect(barWindow, &r);
        return r.bottom - r.top == 40;
      },
      5000))
      << r.bottom - r.top;

  // Auto start on and off through its check box: the flag, the value and the Run entry follow.
  SendMessageW(GetDlgItem(settings, 2006), BM_CLICK, 0, 0);
  EXPECT_EQ(ReadDword(L"StartWithWindows"), 1u);
  EXPECT_EQ(RunValue(L"Lumvex"), L"\"" + BinFolder() + L"\\Lumvex.exe\"");
  SendMessageW(GetDlgItem(settings, 2006), BM_CLICK, 0, 0);
  EXPECT_EQ(ReadDword(L"StartWithWindows"), 0u);
  EXPECT_EQ(RunValue(L"Lumvex"), L"<none>");
  // The bottom radio writes BarPos 1.
  SendMessageW(GetDlgItem(settings, 2002), BM_CLICK, 0, 0);
  EXPECT_EQ(ReadDword(L"BarPos"), 1u);

  // Closed and opened anew: filling shows a stored 100 as 64 without saving it.
  SendMessageW(hub, WM_CLOSE, 0, 0);
  EXPECT_EQ(HubWindow(), nullptr);
  SetDword(L"TabH", 100);
  EXPECT_TRUE(HandleHubCommand(IDM_HUB_SETTINGS));
  ASSERT_TRUE(HubWindow());
  settings = Page(L"OrvellaSettingsWindow");
  EXPECT_EQ(SendMessageW(GetDlgItem(settings, 2005), TBM_GETPOS, 0, 0), 64);
  EXPECT_EQ(Text(GetDlgItem(settings, 2004)), L"64 px");
  EXPECT_EQ(ReadDword(L"TabH"), 100u);
  SendMessageW(GetDlgItem(settings, 2001), BM_CLICK, 0, 0);  // the first change saves 64
  EXPECT_EQ(ReadDword(L"TabH"), 64u);
  EXPECT_EQ(ReadDword(L"BarPos"), 0u);
  SendMessageW(settings, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(HubWindow(), nullptr);

  // The autostart command follows the Run entry, not the stored flag.
  SetDword(L"StartWithWindows", 1);
  EXPECT_TRUE(HandleHubCommand(IDM_TOGGLE_AUTOSTART));  // entry missing: registered again
  EXPECT_EQ(RunValue(L"Lumvex"), L"\"" + BinFolder() + L"\\Lumvex.exe\"");
  EXPECT_EQ(ReadDword(L"StartWithWindows"), 1u);
  SetRunValue(L"Lumvex", L"\"C:\\Elsewhere\\Lumvex.exe\"");  // the tool was moved: not registered
  EXPECT_TRUE(HandleHubCommand(IDM_TOGGLE_AUTOSTART));
  EXPECT_EQ(RunValue(L"Lumvex"), L"\"" + BinFolder() + L"\\Lumvex.exe\"");
  EXPECT_TRUE(HandleHubCommand(IDM_TOGGLE_AUTOSTART));
  EXPECT_EQ(RunValue(L"Lumvex"), L"<none>");
  EXPECT_EQ(ReadDword(L"StartWithWindows"), 0u);
  EXPECT_EQ(ReadDword(L"LogEnabled"), 1u);

  // No update is ready: handled, nothing shown.
  EXPECT_TRUE(HandleHubCommand(IDM_INSTALL_UPDATE));
  EXPECT_EQ(FindWindowW(L"#32770", L"Orvella"), nullptr);
  // With no manifest address a manual check says so.
  EXPECT_TRUE(HandleHubCommand(IDM_CHECK_UPDATES));
  EXPECT_EQ(CloseBoxOfThisProcess(), L"Online updates are not enabled in this build.");
  ASSERT_TRUE(WaitUntil([] { return !UpdateProbeRunning(); }, 10000));

  for (UINT other : {0u, 199u, 201u, 207u, 300u}) EXPECT_FALSE(HandleHubCommand(other)) << other;

  EXPECT_NE(ReadBytes(log).find("hub size 468x"), std::string::npos);
  CloseAll(L"LumvexWindow");
  WaitForSingleObject(bar.handle, 10000);
  CloseHandle(bar.handle);
  SetDword(L"TabH", 32);
  SetDword(L"LogEnabled", 0);
}

}  // namespace
