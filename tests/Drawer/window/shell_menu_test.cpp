// The shell context menu of a real file, as the drawer shows it with its own submenu and logo on top:
// every text item is drawn whole, as wide as in a plain menu of the same texts.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Drawer/core/app_main.h"
#include "Drawer/window/menus.h"
#include "Drawer/window/panel_window.h"
#include "tests/Drawer/core/drawer_files.h"
#include "tests/Drawer/window/drawer_test_window.h"

namespace {

// Shows the shell's menu for a scratch file, then a plain menu of the same texts, and compares how
// wide each text comes out on screen. Tracking a menu blocks in its own message loop, so a timer
// set beforehand reads the popup from inside that loop, fills a shared list and ends the menu. The
// two lists are compared by index, so both must hold the same items in the same order.
struct ShownItem {
  std::wstring text;
  int inkWidth = 0;
};
std::vector<ShownItem> shown;  // what the last menu showed
int ticks = 0;

// While the menu is on screen: each plain text item's ink, read from the screen, then the menu ends.
void CALLBACK ReadMenu(HWND, UINT, UINT_PTR id, DWORD) {
  HWND popup = FindWindowW(L"#32768", nullptr);
  // #32768 is the system's window class for popup menus. While none is visible, 39 ticks of 150 ms
  // return early; the 40th, after about 6 s, goes on without a menu so that EndMenu is still
  // called.
  if ((!popup || !IsWindowVisible(popup)) && ++ticks < 40) return;
  KillTimer(nullptr, id);
  HMENU menu = popup ? reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0)) : nullptr;
  RECT wr = {};
  if (menu && GetWindowRect(popup, &wr)) {
    int W = wr.right - wr.left, H = wr.bottom - wr.top;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    // The negative height stores the top row first, so px[y * W + x] is the pixel at (x, y) of the
    // popup.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), W, -H, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP shot = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, shot);
    BitBlt(dc, 0, 0, W, H, screen, wr.left, wr.top, SRCCOPY);
    // GDI may batch the copy; it has to be finished before the bits are read directly.
    GdiFlush();
    const auto* px = static_cast<const uint32_t*>(bits);
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
      wchar_t text[128] = {};
      MENUITEMINFOW mi = {};
      mi.cbSize = sizeof(mi);
      mi.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_SUBMENU | MIIM_STATE;
      mi.dwTypeData = text;
      mi.cch = 127;
      RECT ir = {};
      if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mi) || !GetMenuItemRect(nullptr, menu, i, &ir)) continue;
      // Plain text items only: the submenu's arrow and the bold default item are not measured.
      if ((mi.fType & (MFT_SEPARATOR | MFT_OWNERDRAW | MFT_BITMAP)) || mi.hSubMenu || (mi.fState & MFS_DEFAULT) ||
          !text[0] || wcschr(text, L'\t')) {
        continue;
      }
      int left = W, right = -1;
      // Item rectangles come in screen coordinates while the copy starts at the popup's corner;
      // the clamps keep the loops inside the copy.
      const int y0 = std::max(0, static_cast<int>(ir.top - wr.top)), y1 = std::min(H, static_cast<int>(ir.bottom - wr.top));
      const int x0 = std::max(0, static_cast<int>(ir.left - wr.left));
      const int x1 = std::min(W, static_cast<int>(ir.right - wr.left) - 2);
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          uint32_t p = px[y * W + x];
          // Ink is a pixel whose channels average below 110: 0x6D6D6D sums to 327 and counts,
          // 0x6E6E6E sums to 330 and does not.
          if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 110) {
            left = std::min(left, x);
            right = std::max(right, x);
          }
        }
      }
      ShownItem item;
      item.text = text;
      // With no ink found, right is still -1 and left still W, which gives width 0.
      item.inkWidth = right >= left ? right - left + 1 : 0;
      shown.push_back(item);
    }
    SelectObject(dc, old);
    DeleteObject(shot);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
  }
  EndMenu();
}

std::vector<ShownItem> Track(HWND window, HMENU menu, const std::wstring& file) {
  shown.clear();
  ticks = 0;
  // Without a window the system picks the timer's id and passes it to ReadMenu, which kills the
  // timer by it.
  SetTimer(nullptr, 0, 150, ReadMenu);
  if (menu) {
    TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 300, 200, 0, window, nullptr);
  } else {
    EXPECT_EQ(ShowShellContextMenu(window, {file}, file), 0u);
  }
  // Returned as a copy, since the next call clears the shared list.
  return shown;
}

TEST(ShellMenu, EveryTextIsShownWhole) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  HWND window = NewDrawerTestWindow(L"ShellMenuTest");
  ApplyDpiMetrics(96);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  std::wstring folder = drawertest::NewScratchFolder(L"shellmenu");
  std::wstring file = folder + L"\\report.txt";
  drawertest::WriteBytes(file, "x");
  SetCursorPos(300, 200);
  const std::vector<ShownItem> got = Track(window, nullptr, file);
  ASSERT_GE(got.size(), 3u) << "the shell's own items";
  HMENU plain = CreatePopupMenu();
  for (const ShownItem& item : got) AppendMenuW(plain, MF_STRING, 1, item.text.c_str());
  const std::vector<ShownItem> want = Track(window, plain, file);
  DestroyMenu(plain);
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < got.size(); ++i) {
    // One pixel of slack; a text cut short in the shell's menu would come out narrower than that.
    EXPECT_GE(got[i].inkWidth, want[i].inkWidth - 1) << std::string(got[i].text.begin(), got[i].text.end());
  }
  DestroyWindow(window);
  MainWindow = nullptr;
  drawertest::RemoveTree(folder);
  CoUninitialize();
}

}  // namespace
