// Panel frame time against the 16 ms animation tick, at 96 and 192 dpi: the strip alone, and an open
// drawer of 30, 1,000 and 50,000 items with icons. Painting and presenting are timed apart; the rebuild
// of the visible list has a line of its own.
#include <windows.h>

#include <cstdio>
#include <string>

#include "Drawer/core/app_main.h"
#include "Drawer/core/drawer_folders.h"
#include "Drawer/core/drawer_split.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/file_types.h"
#include "Drawer/core/panel_animation.h"
#include "Drawer/core/visible_items.h"
#include "Drawer/window/icon_cache.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/panel_body.h"
#include "Drawer/window/panel_layout_state.h"
#include "Drawer/window/panel_painter.h"
#include "Drawer/window/panel_window.h"
#include "Drawer/window/text_cache.h"
#include "bench/bench_panel.h"
#include "common/gdiplus_include.h"

namespace {

const double kTick = 16.0;

// Stage times of a frame, in ms summed over the frames: rebuild, begin, the paint stages, finish.
const char* const kStageNames[] = {"rebuild", "begin", "base", "strip", "shell", "header", "chips", "rows", "peek", "finish"};
const int kSlots = 10;

struct Split {
  double paint = 0, present = 0;
  double stage[kSlots] = {};
};

Split* current = nullptr;
double mark = 0;

void Lap(int slot) {
  double now = NowMs();
  if (current) current->stage[slot] += now - mark;
  mark = now;
}
void StageDone(int stage) { Lap(stage + 2); }

// Paints and presents `frames` frames the way RenderPanel does, timing the two apart.
Split Frames(int frames) {
  RECT r;
  GetWindowRect(MainWindow, &r);
  int W = r.right - r.left, H = r.bottom - r.top;
  PanelFrame frame;
  if (!CreatePanelFrame(W, H, &frame)) return Split();
  FinishPanelFrame(&frame);
  Split s;
  current = &s;
  PaintStageDone = StageDone;
  for (int i = 0; i < frames; ++i) {
    HoverState.hoveredTab = i % 8;  // a different tab lifted every frame, as while the pointer moves
    HoverState.hoveredRow = i % 12;
    double a = NowMs();
    mark = a;
    RebuildVisibleItems();
    Lap(0);
    BeginPanelFrame(&frame);
    Lap(1);
    PaintPanel(frame.surface, W, H);
    mark = NowMs();
    FinishPanelFrame(&frame);
    Lap(9);
    double b = NowMs();
    PresentPanelFrame(MainWindow, frame);
    double c = NowMs();
    s.paint += b - a;
    s.present += c - b;
  }
  PaintStageDone = nullptr;
  current = nullptr;
  ReleasePanelFrame(&frame);
  s.paint /= frames;
  s.present /= frames;
  for (double& t : s.stage) t /= frames;
  return s;
}

// Whether the layered window honours a dirty rectangle: the whole frame against one row's band.
void PrintDirtyPresent(int dpi) {
  RECT r;
  GetWindowRect(MainWindow, &r);
  int W = r.right - r.left, H = r.bottom - r.top;
  PanelFrame frame;
  if (!CreatePanelFrame(W, H, &frame)) return;
  PaintPanel(frame.surface, W, H);
  FinishPanelFrame(&frame);
  HDC screen = GetDC(nullptr);
  SIZE size = {W, H};
  POINT source = {0, 0};
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  RECT band = {0, H / 2, W, H / 2 + PanelMetrics.RowHeight};
  double t[2] = {};
  for (int k = 0; k < 2; ++k) {
    UPDATELAYEREDWINDOWINFO info = {sizeof(info), screen, nullptr, &size, frame.dc, &source, 0, &blend, ULW_ALPHA,
                                    k ? &band : nullptr};
    double a = NowMs();
    for (int i = 0; i < 30; ++i) UpdateLayeredWindowIndirect(MainWindow, &info);
    t[k] = (NowMs() - a) / 30;
  }
  printf("  present at %d dpi: whole frame %.2f ms, one row's band as prcDirty %.2f ms (%.2f of the whole)\n", dpi,
         t[0], t[1], t[1] / t[0]);
  ReleaseDC(nullptr, screen);
  ReleasePanelFrame(&frame);
}

void Print(const char* what, int dpi, const Split& s) {
  printf("%s, %d dpi: paint %.2f ms (%.3f of the tick), present %.2f ms (%.3f), frame %.3f of the 16 ms tick\n", what,
         dpi, s.paint, s.paint / kTick, s.present, s.present / kTick, (s.paint + s.present) / kTick);
  printf("   stages (ms):");
  for (int k = 0; k < kSlots; ++k) {
    if (s.stage[k] >= 0.005) printf(" %s %.2f", kStageNames[k], s.stage[k]);
  }
  printf("\n");
}

// Tab 0 gets `count` files of mixed types in `folder`; the first 40 exist so their icons load.
void FillInbox(const std::wstring& folder, int count) {
  static const wchar_t* const kExt[] = {L"docx", L"pdf", L"png", L"mp3", L"zip", L"txt", L"xlsx", L"mp4"};
  DrawerTab& tab = DrawerTabs[0];
  tab.items.clear();
  for (int i = 0; i < count; ++i) {
    std::wstring name = L"file " + std::to_wstring(i) + L"." + kExt[i % 8];
    if (i < 40) {
      HANDLE h = CreateFileW((folder + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    DrawerItem item = MakeDrawerItem(folder + L"\\", name, 0x20, static_cast<uint64_t>(i) * 4096);
    item.writeTime = 0x01D00000ull << 32 | static_cast<uint32_t>(i * 7919 % count);  // as a scan leaves it
    tab.items.push_back(item);
  }
  ++ItemsGeneration;
}

void OpenInbox() {
  CurrentTab = 0;
  PanelAnimation.DrawerReveal = 1;
  PanelAnimation.DrawerTarget = 1;
  PanelAnimation.PanelTop = TabTop(0);
  PanelAnimation.PanelHeight = PanelHeightFor(PanelPlacement.H, 0);
}

}  // namespace

int wmain() {
  ULONG_PTR token = StartGdiplus();
  CreatePanelWindow(L"CaskelRenderBench", DefWindowProcW);
  ViewWriteTime = GetLastWriteTimeCached;
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + L"caskel_render_bench";
  CreateDirectoryW(folder.c_str(), nullptr);
  for (int i = 0; i < 8; ++i) {
    DrawerTab tab;
    tab.name = i == 0 ? L"Inbox" : CategoryNames[i - 1];
    tab.category = i - 1;
    tab.accent = DefaultAccent(i);
    tab.items.resize(static_cast<size_t>(i * 700 + 3));
    DrawerTabs.push_back(tab);
  }
  const int frames = 60;
  for (int dpi : {96, 192}) {
    ApplyDpiMetrics(dpi);
    CurrentTab = -1;
    PanelAnimation = PanelAnimationRecord();
    PanelPlacement = PanelPlacementRecord();
    PlacePanelWindow();  // this DPI's size, free to shrink
    PanelAnimation.StripReveal = 1;
    PanelAnimation.StripTarget = 1;
    Frames(3);
    Print("strip shown, 8 tabs", dpi, Frames(frames));
    PanelAnimation.StripReveal = 0.5;  // a frame of the reveal, again and again: its parts are kept
    Print("strip half revealed", dpi, Frames(frames / 3));
    PanelAnimation.StripReveal = 1;
    for (int count : {30, 1000, 50000}) {
      FillInbox(folder, count);
      OpenInbox();
      PlacePanelWindow();
      double a = NowMs();
      RebuildVisibleItems();
      double b = NowMs();
      printf("  rebuild of the visible list, %d items: %.2f ms (%.3f of the tick)\n", count, b - a, (b - a) / kTick);
      Frames(3);
      std::string what = "open drawer, " + std::to_string(count) + " items";
      Print(what.c_str(), dpi, Frames(frames));
      if (count == 1000) {
        PrintDirtyPresent(dpi);
        PanelAnimation.DrawerReveal = 0.5;  // a frame of the open animation
        Print("drawer half open, 1000 items", dpi, Frames(frames / 3));
        PanelAnimation.DrawerReveal = 1;
      }
    }
  }
  for (int i = 0; i < 40; ++i) {
    static const wchar_t* const kExt[] = {L"docx", L"pdf", L"png", L"mp3", L"zip", L"txt", L"xlsx", L"mp4"};
    DeleteFileW((folder + L"\\file " + std::to_wstring(i) + L"." + kExt[i % 8]).c_str());
  }
  RemoveDirectoryW(folder.c_str());
  EndPanelBench(token);
  return 0;
}
