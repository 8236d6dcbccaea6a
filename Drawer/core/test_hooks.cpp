#include "Drawer/core/test_hooks.h"

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "Drawer/core/file_system.h"
#include "Drawer/core/app_main.h"
#include "Drawer/core/drawer_log.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drawers_ini.h"
#include "Drawer/core/drop_worker.h"
#include "Drawer/core/file_types.h"
#include "Drawer/core/panel_animation.h"
#include "Drawer/preview/decode_client.h"
#include "Drawer/preview/peek_hits.h"
#include "Drawer/preview/peek_popup.h"
#include "Drawer/preview/preview_worker.h"
#include "Drawer/core/visible_items.h"
#include "Drawer/search/file_index.h"
#include "Drawer/search/search_modes.h"
#include "Drawer/window/panel_notice.h"
#include "Drawer/window/hit_records.h"
#include "Drawer/window/drawer_notices.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/menus.h"
#include "Drawer/window/panel_body.h"
#include "Drawer/window/panel_body_inputs.h"
#include "Drawer/window/panel_layout_state.h"
#include "Drawer/window/panel_painter.h"
#include "Drawer/window/panel_window.h"
#include "Drawer/window/icon_cache.h"
#include "Drawer/window/posted_records.h"
#include "Drawer/window/text_cache.h"
#include "tests/Drawer/test_hook_ids.h"

namespace {

std::atomic<uint64_t> NewBlocks{0};

bool FailingWrite(HANDLE, const void*, DWORD) { return false; }

// Bytes in use (busy blocks) or committed (regions) in all of the process's heaps.
LRESULT HeapBytes(bool committed) {
  HANDLE heaps[64];
  DWORD n = GetProcessHeaps(64, heaps);
  if (n > 64) n = 64;
  uint64_t total = 0;
  for (DWORD h = 0; h < n; ++h) {
    if (!HeapLock(heaps[h])) continue;
    PROCESS_HEAP_ENTRY entry = {};
    for (int i = 0; i < 50000000 && HeapWalk(heaps[h], &entry); ++i) {
      if (committed && (entry.wFlags & PROCESS_HEAP_REGION)) total += entry.Region.dwCommittedSize;
      if (!committed && (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)) total += entry.cbData;
    }
    HeapUnlock(heaps[h]);
  }
  return static_cast<LRESULT>(total);
}

// Entries in the process's system image lists (large and small), which are never freed.
LRESULT SystemImageListEntries() {
  HIMAGELIST large = nullptr, small = nullptr;
  if (!Shell_GetImageLists(&large, &small)) return -1;
  return ImageList_GetImageCount(large) + ImageList_GetImageCount(small);
}

LRESULT CacheState(WPARAM which) {
  TextCacheSize text = GetTextCacheSize();
  IconCacheCounts icons = GetIconCacheCounts();
  switch (which) {
    case 0: return static_cast<LRESULT>(text.lineBytes);
    case 1: return static_cast<LRESULT>(text.widthBytes);
    case 2: return static_cast<LRESULT>(text.lines);
    case 3: return static_cast<LRESULT>(icons.byPath);
    case 4: return static_cast<LRESULT>(icons.byIndex);
    case 5: return static_cast<LRESULT>(icons.names);
    case 6: return static_cast<LRESULT>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
    case 7: return OutstandingPostedRecords();
    case 8: return HeapBytes(false);
    case 9: return HeapBytes(true);
    case 11: return static_cast<LRESULT>(LayerPageBytes());
    case 12: return SystemImageListEntries();
    case 13: return static_cast<LRESULT>(icons.byLocation);
  }
  return -1;
}

// "drawer k name=N cat=C items=n", then one "  item name=N cat=C sub=S row=R size=B" per item.
void DumpDrawers() {
  for (size_t k = 0; k < DrawerTabs.size(); ++k) {
    const DrawerTab& tab = DrawerTabs[k];
    AppendLogLine(L"drawer " + std::to_wstring(k) + L" name=" + tab.name + L" cat=" + std::to_wstring(tab.category) +
                  L" items=" + std::to_wstring(tab.items.size()));
    for (const DrawerItem& item : tab.items) {
      AppendLogLine(L"  item name=" + item.name + L" cat=" + std::to_wstring(item.category) + L" sub=" +
                    std::to_wstring(item.subKind) + L" row=" + std::to_wstring(item.typeRow) + L" size=" +
                    std::to_wstring(item.size));
    }
  }
  AppendLogLine(L"dump end generation=" + std::to_wstring(ItemsGeneration));
}

// A tab with `count` made-up items, so the strip shows names and badges without files.
void AddTestTab(int category, LPARAM count) {
  DrawerTab tab;
  tab.category = category;
  tab.name = category >= 0 && category < kCategoryCount ? CategoryNames[category] : L"Inbox";
  tab.accent = DefaultAccent(DrawerTabs.size());
  if (count < 0) count = 0;
  if (count > 2000000) count = 2000000;
  tab.items.resize(static_cast<size_t>(count));
  for (size_t i = 0; i < tab.items.size(); ++i) tab.items[i].name = L"item" + std::to_wstring(i);
  DrawerTabs.push_back(tab);
  RenderPanel();
}

void SetReveal(WPARAM strip, LPARAM drawer) {
  PanelAnimation.StripReveal = static_cast<double>(strip) / 100;
  PanelAnimation.StripTarget = strip > 0 ? 1 : 0;
  PanelAnimation.DrawerReveal = static_cast<double>(drawer) / 100;
  PanelAnimation.DrawerTarget = drawer > 0 ? 1 : 0;
  RenderPanel();
}

LRESULT PackedPanelState() {
  const PanelAnimationRecord& a = PanelAnimation;
  LRESULT v = static_cast<LRESULT>((CurrentTab + 1) & 0xFF);
  if (a.AnimationTimerOn) v |= 1 << 8;
  if (a.StripReveal >= 1) v |= 1 << 9;
  if (a.DrawerReveal >= 1) v |= 1 << 10;
  if (MenuOpen) v |= 1 << 11;
  if (RenameMode) v |= 1 << 12;
  if (a.StripReveal <= 0) v |= 1 << 13;
  if (a.DrawerReveal <= 0) v |= 1 << 14;
  if (SearchFocus) v |= 1 << 15;
  v |= static_cast<LRESULT>(DrawerTabs.size() & 0xFF) << 16;
  v |= static_cast<LRESULT>(std::min<size_t>(QueryText.size(), 0xFF)) << 24;
  v |= static_cast<LRESULT>((HoverState.hoveredRow + 1) & 0xFF) << 32;
  if (PanelNoticeRect.right > PanelNoticeRect.left) v |= static_cast<LRESULT>(1) << 40;
  return v;
}

std::atomic<int> HoldDropsAfter{0};

// On the drop worker: waits while a hold asks for it, at most a minute.
void HoldDropCopy(int filesCopied) {
  int n = HoldDropsAfter.load();
  if (n <= 0 || filesCopied < n) return;
  AppendLogLine(L"drop held after " + std::to_wstring(filesCopied) + L" files");
  for (int i = 0; i < 6000 && HoldDropsAfter.load() > 0 && !DropCopiesStopping(); ++i) Sleep(10);
  HoldDropsAfter = 0;
}

std::atomic<int> HoldDropMiB{0};

struct HeldFile {
  const wchar_t* from;
  CopyGoOn goOn;
  void* context;
};

// Asked between the chunks of a file's copy: waits there once the file has passed the hold's size.
bool HoldInsideFile(uint64_t done, uint64_t total, void* context) {
  auto* held = static_cast<HeldFile*>(context);
  int n = HoldDropMiB.load();
  if (n > 0 && done >= (static_cast<uint64_t>(n) << 20)) {
    AppendLogLine(L"drop held after " + std::to_wstring(n) + L" MiB of " + held->from);
    for (int i = 0; i < 6000 && HoldDropMiB.load() > 0 && !DropCopiesStopping(); ++i) Sleep(10);
    HoldDropMiB = 0;
  }
  return held->goOn(done, total, held->context);
}

BOOL HeldFileCopy(const wchar_t* from, const wchar_t* to, CopyGoOn goOn, void* context) {
  HeldFile held{from, goOn, context};
  return CopyFileWithProgress(from, to, HoldInsideFile, &held);
}

LRESULT PackedDropState() {
  DropCopyStatus s = CurrentDropCopy();
  return (s.running ? 1 : 0) | static_cast<LRESULT>(s.done & 0xFFFFFF) << 1 |
         static_cast<LRESULT>(s.total & 0xFFFFFF) << 25;
}

// Opens tab `i` fully, without the animation, so the body can be probed and looked at.
LRESULT OpenTabAtRest(WPARAM i) {
  if (i >= DrawerTabs.size()) return -1;
  CurrentTab = static_cast<int32_t>(i);
  PanelAnimation.StripReveal = PanelAnimation.DrawerReveal = 1;
  PanelAnimation.StripTarget = PanelAnimation.DrawerTarget = 1;
  PanelAnimation.PanelTop = BodyTop(PanelPlacement.H, CurrentTab);
  PanelAnimation.PanelHeight = PanelHeightFor(PanelPlacement.H, CurrentTab);
  RenderPanel();
  return static_cast<LRESULT>(ViewIndex.size());
}

// The panel as a frame, composited over a light grey, written as a 32-bit BMP beside the log.
LRESULT SaveFrame() {
  RECT r = {};
  if (!MainWindow || !GetWindowRect(MainWindow, &r)) return 0;
  int W = r.right - r.left, H = r.bottom - r.top;
  PanelFrame frame;
  if (!CreatePanelFrame(W, H, &frame)) return 0;
  PaintPanel(frame.surface, W, H);
  FinishPanelFrame(&frame);
  std::vector<uint32_t> pixels(static_cast<size_t>(W) * H);
  for (size_t i = 0; i < pixels.size(); ++i) {
    uint32_t p = frame.bits[i], a = p >> 24, out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      uint32_t c = (p >> shift) & 0xFF;
      out |= std::min<uint32_t>(255, c + 0xD8 * (255 - a) / 255) << shift;
    }
    pixels[i] = out | 0xFF000000u;
  }
  ReleasePanelFrame(&frame);
  std::wstring path = LogFilePath();
  size_t slash = path.find_last_of(L'\\');
  if (slash == std::wstring::npos) return 0;
  path = path.substr(0, slash + 1) + L"frame.bmp";
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER info = {sizeof(BITMAPINFOHEADER), W, -H, 1, 32, BI_RGB};
  DWORD bytes = static_cast<DWORD>(pixels.size() * 4);
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(file) + sizeof(info);
  file.bfSize = file.bfOffBits + bytes;
  HANDLE h = OpenPath(path, GENERIC_WRITE, 0, CREATE_ALWAYS, 0);
  if (h == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  WriteFile(h, &file, sizeof(file), &written, nullptr);
  WriteFile(h, &info, sizeof(info), &written, nullptr);
  WriteFile(h, pixels.data(), bytes, &written, nullptr);
  CloseHandle(h);
  return 1;
}

// The folder-change path, as when a notice comes after the quiet time.
LRESULT RescansMade(WPARAM n) {
  if (n < 1 || n > 100) return -1;
  uint64_t before = NewBlocks.load();
  for (WPARAM i = 0; i < n; ++i) OnDirRescanTimer(MainWindow);
  return static_cast<LRESULT>(NewBlocks.load() - before);
}

LRESULT ShellVerbOnRow(WPARAM row, LPARAM atom) {
  wchar_t verb[64] = {};
  GlobalGetAtomNameW(static_cast<ATOM>(atom), verb, 64);
  GlobalDeleteAtom(static_cast<ATOM>(atom));
  RebuildVisibleItems();
  std::wstring path = VisibleEntryPath(static_cast<int32_t>(row));
  bool ran = !path.empty() && RunShellMenuVerb(MainWindow, {path}, verb);
  AppendLogLine(L"verb " + std::wstring(verb) + L" ran=" + (ran ? L"1" : L"0"));
  return ran ? 1 : 0;
}

LRESULT IndexState() { return (IndexReady.load() ? 1 : 0) | (IndexRunning.load() ? 2 : 0); }

LRESULT SearchFor(LPARAM atom) {
  wchar_t text[256] = {};
  GlobalGetAtomNameW(static_cast<ATOM>(atom), text, 256);
  SetQuery(text, -1);
  ApplyPendingFilter();
  AppendLogLine(L"search total=" + std::to_wstring(RowsTotal));
  for (const std::wstring& row : DisplayRows) AppendLogLine(L"  row " + row);
  AppendLogLine(L"search end");
  return RowsTotal;
}

LRESULT PeekStateHook(WPARAM what) {
  if (what == 1) return static_cast<LRESULT>(PeekState.width | static_cast<uint64_t>(PeekState.height) << 32);
  if (what == 2) return PeekState.archiveEntryCount;
  if (what == 3) return PeekFolder.empty() ? -1 : PeekState.index;
  if (what == 4) {
    AppendLogLine(L"peek caption=[" + PeekState.caption + L"]");
    return 1;
  }
  if (what == 6) {
    return static_cast<LRESULT>((DecodeHelperPeakWorkingSet() >> 20) | static_cast<uint64_t>(DecodeHelperProcessId()) << 32);
  }
  if (what == 5) {
    const RECT& c = PeekHits.popup;
    return static_cast<LRESULT>(static_cast<uint64_t>(c.left & 0xFFFF) | static_cast<uint64_t>(c.top & 0xFFFF) << 16 |
                                static_cast<uint64_t>(c.right & 0xFFFF) << 32 |
                                static_cast<uint64_t>(c.bottom & 0xFFFF) << 48);
  }
  uint64_t v = PeekFolder.empty() ? 0 : static_cast<uint64_t>(PeekState.kind & 0xFF);
  if (PeekState.image) v |= 1u << 8;
  if (PeekState.textMode) v |= 1u << 9;
  if (!PeekState.caption.empty()) v |= 1u << 10;
  v |= static_cast<uint64_t>(PeekState.archiveEntries.size() & 0xFFFF) << 16;
  v |= static_cast<uint64_t>(PeakPreviewWorkers() & 0xFF) << 32;
  v |= static_cast<uint64_t>(LivePreviewWorkers() & 0xFF) << 40;
  return static_cast<LRESULT>(v);
}

LRESULT PeekRow(WPARAM row) {
  size_t rows = BrowsePath.empty() ? ViewIndex.size() : DisplayRows.size();
  if (row >= rows) return 0;
  ScrollRow = static_cast<int32_t>(row) > 2 ? static_cast<int32_t>(row) - 2 : 0;
  RenderPanel();
  OpenPeek(static_cast<int>(row));
  RenderPanel();
  return !PeekFolder.empty() && PeekState.index == static_cast<int32_t>(row) ? 1 : 0;
}

LRESULT RowIconPoint(WPARAM row) {
  RECT r = {};
  if (!MainWindow || !GetClientRect(MainWindow, &r)) return 0;
  PanelLayout l = GatherPanelLayout(r.right, r.bottom);
  int x = Px(l.m, 8) + Px(l.m, 22);
  int y = ListTopOffset(l, l.bodyTop) + (static_cast<int>(row) - l.scrollRow) * l.m.RowHeight + l.m.RowHeight / 2;
  return MAKELPARAM(x, y);
}

LRESULT LogViewRows() {
  bool browse = !BrowsePath.empty();
  size_t n = browse ? DisplayRows.size() : ViewIndex.size();
  AppendLogLine(L"view browse=[" + BrowsePath + L"] rows=" + std::to_wstring(n) + L" back=" +
                std::to_wstring(BrowseBackStack.size()) + (n == 0 ? L" empty=[" + ListEmptyText(browse) + L"]" : L""));
  for (size_t i = 0; i < n && i < 200; ++i) {
    AppendLogLine(L"row " + std::to_wstring(i) + L" [" + VisibleEntryPath(static_cast<int32_t>(i)) + L"]");
  }
  return static_cast<LRESULT>(n);
}

// Recursion that only a stack overflow ends.
__attribute__((noinline)) LRESULT Bottomless(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  return Bottomless(depth + 1) + frame[0];
}

// The first client point, scanning in steps of 2 px, that `hit` accepts.
template <typename Hit>
// The middle of what `hit` answers, as a user would click it (its first point when the middle of its
// extent is not part of it); 0 when nothing answers.
LRESULT FindClientPoint(Hit hit) {
  RECT r = {};
  if (!MainWindow || !GetWindowRect(MainWindow, &r)) return 0;
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1, firstX = -1, firstY = -1;
  for (int y = 1; y < r.bottom - r.top; y += 2) {
    for (int x = 1; x < r.right - r.left; x += 2) {
      if (!hit(x, y)) continue;
      if (firstX < 0) {
        firstX = x + 1;  // one step inside the edge it was found at
        firstY = y + 1;
      }
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  if (firstX < 0) return 0;
  int mx = (left + right) / 2, my = (top + bottom) / 2;
  return hit(mx, my) ? MAKELPARAM(mx, my) : MAKELPARAM(firstX, firstY);
}

void SleepForVariable(const wchar_t* name) {
  wchar_t text[16] = {};
  DWORD n = GetEnvironmentVariableW(name, text, 16);
  if (n > 0 && n < 16) Sleep(static_cast<DWORD>(wcstoul(text, nullptr, 10)));
}

}  // namespace

void PauseHelperStart() { SleepForVariable(L"CASKEL_TEST_HELPER_START_MS"); }
void PauseHelperDecode() { SleepForVariable(L"CASKEL_TEST_HELPER_DECODE_MS"); }

// The test build's answers to messages that the tests post.
bool HandleTestHook(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case kTestHookCrash: {
      volatile int* nowhere = nullptr;
      *nowhere = 1;  // an access violation for the crash filter
      *result = 0;
      return true;
    }
    case kTestHookStackOverflow:
      *result = Bottomless(0);
      return true;
    case kTestHookNoMemory: {
      volatile size_t huge = size_t{1} << 60;
      char* block = new char[huge];
      *result = reinterpret_cast<LRESULT>(block);
      return true;
    }
    case kTestHookDumpDrawers:
      DumpDrawers();
      *result = static_cast<LRESULT>(ItemsGeneration);
      return true;
    case kTestHookFailSaves:
      IniFiles.write = wParam ? FailingWrite : kRealFileWrites.write;
      *result = 0;
      return true;
    case kTestHookSaveDrawers:
      *result = SaveDrawersIni() ? 1 : 0;
      return true;
    case kTestHookAddTab:
      AddTestTab(static_cast<int>(static_cast<INT_PTR>(wParam)), lParam);
      *result = static_cast<LRESULT>(DrawerTabs.size());
      return true;
    case kTestHookSetReveal:
      SetReveal(wParam, lParam);
      *result = 0;
      return true;
    case kTestHookPanelState:
      *result = PackedPanelState();
      return true;
    case kTestHookTabTop:
      *result = TabTop(static_cast<int>(wParam));
      return true;
    case kTestHookTitlePoint:
      *result = TitleRect.IsEmpty() ? 0
                                    : MAKELPARAM((TitleRect.left + TitleRect.right) / 2,
                                                 (TitleRect.top + TitleRect.bottom) / 2);
      return true;
    case kTestHookSaveFrame:
      *result = SaveFrame();
      return true;
    case kTestHookOpenTab:
      *result = OpenTabAtRest(wParam);
      return true;
    case kTestHookCacheState:
      *result = CacheState(wParam);
      return true;
    case kTestHookRescans:
      *result = RescansMade(wParam);
      return true;
    case kTestHookPeekState:
      *result = PeekStateHook(wParam);
      return true;
    case kTestHookPeekButtonPoint: {
      const RECT& b = PeekHits.buttons[wParam & 1];
      *result = b.right > b.left ? MAKELPARAM((b.left + b.right) / 2, (b.top + b.bottom) / 2) : 0;
      return true;
    }
    case kTestHookPeekRow:
      *result = PeekRow(wParam);
      return true;
    case kTestHookRowIconPoint:
      *result = RowIconPoint(wParam);
      return true;
    case kTestHookViewRows:
      RebuildVisibleItems();
      *result = LogViewRows();
      return true;
    case kTestHookRowPoint:
      *result = FindClientPoint([&](int x, int y) {
        int row = -1;
        return RowPartAtPoint(x, y, &row) == static_cast<int>(lParam) && row == static_cast<int>(wParam) &&
               RowPartAtPoint(x + 1, y + 1, &row) == static_cast<int>(lParam);
      });
      return true;
    case kTestHookToolbarPoint:
      *result = FindClientPoint([&](int x, int y) {
        return BrowseToolbarButtonAtPoint(x, y) == static_cast<int>(wParam) &&
               BrowseToolbarButtonAtPoint(x + 1, y + 1) == static_cast<int>(wParam);
      });
      return true;
    case kTestHookShellVerb:
      *result = ShellVerbOnRow(wParam, lParam);
      return true;
    case kTestHookFolderButtonPoint:
      *result = FindClientPoint([](int x, int y) { return IsPointOnOpenFolderButton(x, y) && IsPointOnOpenFolderButton(x + 1, y + 1); });
      return true;
    case kTestHookSearchMode:
      SetSearchMode(static_cast<int>(wParam));
      *result = IndexState();
      return true;
    case kTestHookIndexState:
      *result = IndexState();
      return true;
    case kTestHookSearchQuery:
      *result = SearchFor(lParam);
      return true;
    case kTestHookSearchPoint:
      *result = FindClientPoint([&](int x, int y) {
        auto on = [&](int px, int py) {
          return wParam == 1 ? IsPointOnFullDiskSearchButton(px, py)
                 : wParam == 2 ? IsPointOnContentSearchToggle(px, py)
                 : wParam == 3 ? IsPointInSearchBox(px, py)
                               : wParam == 4 && SearchBoxIconRect(CurrentPanelLayout()).Contains(px, py);
        };
        return on(x, y) && on(x + 1, y + 1);
      });
      return true;
    case kTestHookHoldDrops:
      DropFileCopiedHook = HoldDropCopy;
      HoldDropsAfter = static_cast<int>(lParam);
      *result = 0;
      return true;
    case kTestHookHoldDropBytes:
      DropFileCopy = HeldFileCopy;
      HoldDropMiB = static_cast<int>(lParam);
      *result = 0;
      return true;
    case kTestHookDropState:
      *result = PackedDropState();
      return true;
    default:
      return false;
  }
}

// The test build counts the blocks operator new hands out, so tests can tell a step that allocates per
// item from one that reuses its storage.
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  NewBlocks.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return operator new(n, std::nothrow); }
void* operator new(size_t n) {
  void* p = operator new(n, std::nothrow);
  if (!p) throw std::bad_alloc();  // as the library's would, ending the program uncaught
  return p;
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
