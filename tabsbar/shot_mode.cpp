/*
 * Paints the bar once into an off-screen bitmap and saves its pixels as a BMP. Configuration, DPI
 * awareness and fonts are set up before anything is measured or painted. A scale of 2 or more
 * stretches the finished picture into a second bitmap; either way WriteBmpFile reads the bitmap
 * memory directly, and its result decides the exit code.
 */
#include "tabsbar/shot_mode.h"

#include <windows.h>

#include "common/dib.h"
#include "common/write_whole.h"
#include "tabsbar/bar_config.h"
#include "tabsbar/bar_painter.h"
#include "tabsbar/bar_state.h"
#include "tabsbar/bar_window.h"
#include "tabsbar/shot_args.h"
#include "tabsbar/window_list.h"

bool WriteBmpFile(const std::wstring& path, const void* pixels, int width, int height) {
  std::vector<uint8_t> header = BmpHeader(width, height);
  if (header.empty() || !pixels || path.empty()) return false;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // The non-empty header has already bounded this product, so it fits a DWORD.
  DWORD size = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
  bool ok = WriteWhole(file, header.data(), 54) && WriteWhole(file, pixels, size);
  CloseHandle(file);
  // A partly written file is removed; an earlier file of that name is already gone, since
  // CREATE_ALWAYS truncated it.
  if (!ok) DeleteFileW(path.c_str());
  return ok;
}

int RunShotMode(const std::wstring& commandLine) {
  ShotArgs args = ParseShotArgs(commandLine);
  InitBarLog();
  InitDpiAwareness();
  LoadBarConfig();
  CreateBarFonts(false);

  POINT pt = {};
  GetCursorPos(&pt);
  RECT r = GetBarRect(MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST));
  int width = r.right - r.left;
  if (width < Sp(200)) width = Sp(1200);
  Bar.barWidth = width;
  int height = Bar.tabHeightPx;

  RefreshWindowList(true);
  if (BarUi.activeRow < 0 && !WindowList.empty()) BarUi.activeRow = 0;

  bool written = false;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP dib = dc ? CreateTopDownDib(dc, width, height, &bits) : nullptr;
  if (dib) {
    HGDIOBJ old = SelectObject(dc, dib);
    PaintBar(dc, width, height);
    // GDI may batch drawing calls, so they are flushed before the pixels are read through `bits`.
    GdiFlush();
    if (args.scale < 2) {
      written = WriteBmpFile(args.path, bits, width, height);
    } else if (!BmpHeader(width * args.scale, height * args.scale).empty()) {
      HDC big = CreateCompatibleDC(screen);
      void* bigBits = nullptr;
      HBITMAP bigDib = big ? CreateTopDownDib(big, width * args.scale, height * args.scale, &bigBits) : nullptr;
      if (bigDib) {
        HGDIOBJ oldBig = SelectObject(big, bigDib);
        SetStretchBltMode(big, HALFTONE);
        // After HALFTONE is set, the brush origin has to be set again, or brushes may be
        // misaligned.
        SetBrushOrgEx(big, 0, 0, nullptr);
        StretchBlt(big, 0, 0, width * args.scale, height * args.scale, dc, 0, 0, width, height, SRCCOPY);
        GdiFlush();
        written = WriteBmpFile(args.path, bigBits, width * args.scale, height * args.scale);
        // A bitmap cannot be deleted while it is selected into a DC, so the previous one goes back
        // first.
        SelectObject(big, oldBig);
        DeleteObject(bigDib);
      }
      if (big) DeleteDC(big);
    }
    SelectObject(dc, old);
    DeleteObject(dib);
  }
  if (dc) DeleteDC(dc);
  if (screen) ReleaseDC(nullptr, screen);
  if (!written) return 2;  // nothing (or not all) was written: no "shot saved"
  BarLog("shot saved %s n=%d w=%d h=%d", ToUtf8Ring(args.path.c_str()), static_cast<int>(WindowList.size()), width,
         height);
  return 0;
}
