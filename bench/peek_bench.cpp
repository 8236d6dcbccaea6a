// Hover previews: the time from OpenPeek to the painted picture of a 24-megapixel JPEG against a
// bare WIC decode of the same file to the same size, an archive peek of a 4,000-entry ZIP against
// the listing alone (at 96 and 192 dpi, split by stage), a cached peek's repaint against the 16 ms
// tick, and the peak working set while the pointer moves over 30 large pictures; with `declared`,
// only the peak working set while it moves over ten small files that declare 16384 x 16384 pixels
// (a process of its own, as the peak is the process's); with `bomb NAME`, the peak working set and
// the one left after a peek of that one file, above idle, against the 400 MB aim.
//   peek_bench FOLDER   (FOLDER holds photo.jpg, entries.zip and big01.jpg .. big30.jpg)
//   peek_bench FOLDER declared   (FOLDER holds declared01.jpg .. declared10.jpg)
//   peek_bench FOLDER bomb NAME
#include <windows.h>
#include <psapi.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Drawer/preview/decode_client.h"
#include "Drawer/core/access_time.h"
#include "Drawer/core/app_main.h"
#include "Drawer/core/drawer_messages.h"
#include "Drawer/core/drawer_split.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/file_types.h"
#include "Drawer/core/panel_animation.h"
#include "Drawer/core/visible_items.h"
#include "Drawer/preview/image_decode.h"
#include "Drawer/preview/peek_popup.h"
#include "Drawer/preview/preview_cache.h"
#include "Drawer/preview/preview_kind.h"
#include "Drawer/preview/preview_rules.h"
#include "Drawer/preview/preview_shutdown.h"
#include "Drawer/preview/preview_worker.h"
#include "Drawer/search/archive_file.h"
#include "Drawer/search/read_source_win.h"
#include "Drawer/window/panel_body_inputs.h"
#include "Drawer/window/panel_layout_state.h"
#include "Drawer/window/panel_painter.h"
#include "Drawer/window/panel_window.h"
#include "Drawer/window/posted_records.h"
#include "Drawer/window/text_cache.h"
#include "bench/bench_clock.h"

namespace {

const int kW = 374, kH = 780;  // at 96 dpi
int W = kW, H = kH;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Paints as RenderPanel does: into the surface kept from the last paint.
PanelFrame keptFrame;
void Paint() { PaintKeptPanelFrame(&keptFrame, W, H); }

// Takes in results until the current peek has its picture (or `ms` passed).
void AwaitPicture(DWORD ms) {
  DWORD start = GetTickCount();
  while (GetTickCount() - start < ms) {
    MSG msg;
    while (PeekMessageW(&msg, MainWindow, WM_APP_PREVIEW_READY, WM_APP_PREVIEW_READY, PM_REMOVE)) {
      AdoptedRecord r = AdoptPostedRecord(kRecordPreviewResult, msg.lParam);
      if (r.record) AdoptPreviewResult(static_cast<uint64_t>(msg.wParam), r);
    }
    if (PeekState.image || !PeekState.caption.empty()) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_POSTMESSAGE);
  }
}

void ShowDrawer(const std::wstring& folder, const std::vector<std::wstring>& names) {
  DrawerTabs.clear();
  DrawerTab tab;
  tab.name = L"Bench";
  tab.category = 1;
  for (const std::wstring& n : names) tab.items.push_back(MakeDrawerItem(folder + L"\\", n, 0x20, 1));
  DrawerTabs.push_back(tab);
  ++ItemsGeneration;
  CurrentTab = 0;
  PanelAnimation.StripReveal = PanelAnimation.DrawerReveal = 1;
  PanelAnimation.StripTarget = PanelAnimation.DrawerTarget = 1;
  PanelAnimation.PanelTop = TabTop(0);
  PanelAnimation.PanelHeight = PanelHeightFor(H, 0);
  RebuildVisibleItems();
}

// A bare WIC decode of the file to the size the peek asks for: decoder, Fant scaler, converter.
double BareDecode(const std::wstring& path, UINT tw, UINT th) {
  double a = NowMs();
  IWICImagingFactory* factory = SharedWicFactory();
  IWICBitmapDecoder* decoder = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  IWICFormatConverter* converter = nullptr;
  IWICBitmapScaler* scaler = nullptr;
  std::vector<BYTE> pixels(static_cast<size_t>(tw) * th * 4);
  if (SUCCEEDED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnLoad,
                                                   &decoder)) &&
      SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(factory->CreateBitmapScaler(&scaler)) &&
      SUCCEEDED(scaler->Initialize(frame, tw, th, WICBitmapInterpolationModeFant)) &&
      SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
      SUCCEEDED(converter->Initialize(scaler, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                      WICBitmapPaletteTypeCustom))) {
    converter->CopyPixels(nullptr, tw * 4, static_cast<UINT>(pixels.size()), pixels.data());
  }
  if (scaler) scaler->Release();
  if (converter) converter->Release();
  if (frame) frame->Release();
  if (decoder) decoder->Release();
  return NowMs() - a;
}

// Stale workers of an earlier step would share the processor with the timed one.
void AwaitIdleWorkers() {
  for (int i = 0; i < 6000 && LivePreviewWorkers() > 0; ++i) Sleep(5);
}

// Stage times of one paint: the panel under the popup, and the popup.
double paintMark = 0, panelMs = 0, popupMs = 0;
void StageDone(int stage) {
  double now = NowMs();
  (stage == kStagePeek ? popupMs : panelMs) += now - paintMark;
  paintMark = now;
}

// The archive listed as the index lists it (every name in a set) or as the peek does; ms to list,
// and to free what was listed.
struct ListingTimes {
  double list = 0, rows = 0, free = 0;
};
ListingTimes TimeListing(const std::wstring& path, bool firstOnly) {
  ListingTimes t;
  double a = NowMs();
  auto* names = new ArchiveListing();
  names->firstOnly = firstOnly;
  HANDLE file = OpenForReadKeepAccessTime(path);
  HandleSource source(file);
  ArchiveFile zip;
  zip.file = &source;
  HandleFileSize(file, zip.size);
  zip.ListEntries(*names, L".zip");
  CloseHandle(file);
  t.list = NowMs() - a;
  a = NowMs();
  ArchivePeekRows rows = BuildArchivePeekRows(*names);
  t.rows = NowMs() - a;
  a = NowMs();
  delete names;
  t.free = NowMs() - a;
  return t;
}

// The archive peek at the panel's DPI: OpenPeek and the first paint, against the listing alone.
void ArchivePeek(const std::wstring& folder, int dpi) {
  ApplyDpiMetrics(dpi);
  W = MulDiv(kW, dpi, 96);
  H = MulDiv(kH, dpi, 96);
  PanelPlacement.width = W;
  PanelPlacement.H = H;
  ShowDrawer(folder, {L"entries.zip"});
  std::wstring path = folder + L"\\entries.zip";
  std::vector<double> peek, open, panel, popup, kept, afresh, listing, full, fullFree, first, rows, unseen;
  for (int i = 0; i < 10; ++i) {
    ForgetKeptPeekFace();  // a first peek of this archive
    ResetPeek();
    ClearPreviewCache();
    double a = NowMs();
    OpenPeek(0);
    double b = NowMs();
    panelMs = popupMs = 0;
    PaintStageDone = StageDone;
    paintMark = NowMs();
    Paint();
    PaintStageDone = nullptr;
    double c = NowMs();
    Paint();  // at rest: the face is copied
    double d = NowMs();
    ForgetKeptPeekFace();
    Paint();  // at rest, the face drawn afresh as each paint did before it was kept
    double e = NowMs();
    // A first peek of an archive whose names were never drawn: no line is kept for them, while the
    // panel's own lines are kept as a resting panel keeps them.
    ForgetKeptPeekFace();
    ResetPeek();
    ClearTextCache();
    Paint();
    double g = NowMs();
    OpenPeek(0);
    Paint();
    double h = NowMs();
    ListingTimes whole = TimeListing(path, false), peekListing = TimeListing(path, true);
    if (i == 0) continue;  // the first round fills the process's caches
    peek.push_back(c - a);
    open.push_back(b - a);
    panel.push_back(panelMs);
    popup.push_back(popupMs);
    kept.push_back(d - c);
    afresh.push_back(e - d);
    unseen.push_back(h - g);
    listing.push_back(whole.list);
    fullFree.push_back(whole.free);
    full.push_back(whole.list + whole.rows + whole.free);
    first.push_back(peekListing.list + peekListing.free);
    rows.push_back(peekListing.rows);
  }
  printf("4,000-entry ZIP at %d dpi (%d names): archive peek %.2f ms, listing alone %.2f ms, ratio %.2f, "
         "peek - listing %.2f ms (aim 8)\n",
         dpi, PeekState.archiveEntryCount, Median(peek), Median(listing), Median(peek) / Median(listing),
         Median(peek) - Median(listing));
  printf("   split (ms): open %.2f (its listing %.2f, rows %.2f), panel under the popup %.2f, popup %.2f; "
         "listed with every name, its rows and freed %.2f (freeing %.2f); popup repainted at rest %.2f, "
         "drawn afresh %.2f; a peek of names never drawn before %.2f\n",
         Median(open), Median(first), Median(rows), Median(panel), Median(popup), Median(full), Median(fullFree),
         Median(kept), Median(afresh), Median(unseen));
}

size_t WorkingSet(bool peak) {
  PROCESS_MEMORY_COUNTERS c = {};
  c.cb = sizeof(c);
  GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof(c));
  return peak ? c.PeakWorkingSetSize : c.WorkingSetSize;
}

int EndBench(ULONG_PTR token) {
  ReleasePanelFrame(&keptFrame);
  ResetPeek();
  ShutDownPreviews();
  FreeAllPostedRecords();
  DestroyWindow(MainWindow);
  Gdiplus::GdiplusShutdown(token);
  OleUninitialize();
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  std::wstring folder = argv[1];
  OleInitialize(nullptr);
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"CaskelPeekBench";
  RegisterClassW(&wc);
  MainWindow = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  ApplyDpiMetrics(96);
  PanelPlacement.width = kW;
  PanelPlacement.H = kH;
  ImageExtensionList();

  // Memory first, while the process's peak is still the idle one.
  if (argc > 3 && std::wstring(argv[2]) == L"bomb") {
    ShowDrawer(folder, {argv[3]});
    Paint();
    size_t idle = WorkingSet(false);
    double start = NowMs();
    OpenPeek(0);
    Paint();
    AwaitPicture(120000);
    double card = (NowMs() - start) / 1000.0;
    AwaitIdleWorkers();
    Paint();
    auto above = [&](size_t v) { return static_cast<double>(v - std::min(idle, v)) / (1024.0 * 1024.0); };
    // The peak of the drawer's process and of its picture helper together.
    double peak = above(WorkingSet(true) + static_cast<size_t>(DecodeHelperPeakWorkingSet())),
           left = above(WorkingSet(false));
    // A picture card says why it has no picture; a document card without one shows its type and size.
    const wchar_t* answer = PeekState.image                     ? L"a picture"
                            : PeekState.kind == kPreviewImage ? PeekState.caption.c_str()
                                                              : L"no picture";
    printf("%-22ls card after %5.1f s, peak with the helper %5.0f MB above idle (%.2f of the 400 MB aim), %4.0f MB left "
           "after it; %ls\n",
           argv[3], card, peak, peak / 400.0, left, answer);
    return EndBench(token);
  }
  bool declared = argc > 2 && std::wstring(argv[2]) == L"declared";
  int count = declared ? 10 : 30;
  std::vector<std::wstring> pictures;
  for (int i = 1; i <= count; ++i) {
    pictures.push_back((declared ? L"declared" : L"big") + std::wstring(i < 10 ? L"0" : L"") + std::to_wstring(i) + L".jpg");
  }
  ShowDrawer(folder, pictures);
  Paint();
  size_t idle = WorkingSet(false);
  for (int pass = 0; pass < 2; ++pass) {
    for (int r = 0; r < count; ++r) {
      OpenPeek(r);
      Paint();
      AwaitPicture(40);  // the pointer rests 40 ms on each row
    }
  }
  AwaitPicture(10000);
  AwaitIdleWorkers();
  double above = static_cast<double>(WorkingSet(true) - std::min(idle, WorkingSet(true))) / (1024.0 * 1024.0);
  if (declared) {
    printf("peak working set hovering 10 small files declaring 16384 x 16384: %.0f MB above idle (%.2f of the 600 MB "
           "aim), %d workers at most\n",
           above, above / 600.0, PeakPreviewWorkers());
    return EndBench(token);
  }
  printf("peak working set hovering 30 large pictures: %.0f MB above idle (%.2f of the 150 MB budget), %d workers at most\n",
         above, above / 150.0, PeakPreviewWorkers());

  // The 24-megapixel photo: OpenPeek to the painted picture, against the bare decode.
  ShowDrawer(folder, {L"photo.jpg"});
  std::vector<double> peek, bare;
  uint32_t w = 0, h = 0;
  for (int i = 0; i < 3; ++i) {
    ResetPeek();
    ClearPreviewCache();
    AwaitIdleWorkers();
    double a = NowMs();
    OpenPeek(0);
    AwaitPicture(30000);
    Paint();
    peek.push_back(NowMs() - a);
    w = PeekState.width;
    h = PeekState.height;
  }
  FitResult fit = FitPictureToBox(w, h, 1, MulDiv(260, PanelMetrics.Dpi, 96), kH - MulDiv(16, PanelMetrics.Dpi, 96));
  for (int i = 0; i < 3; ++i) bare.push_back(BareDecode(folder + L"\\photo.jpg", fit.targetWidth, fit.targetHeight));
  printf("24-megapixel JPEG (%ux%u to %ux%u): peek to painted picture %.1f ms, bare WIC decode %.1f ms, ratio %.2f (aim 1.1)\n",
         w, h, fit.targetWidth, fit.targetHeight, Median(peek), Median(bare), Median(peek) / Median(bare));

  // A cached peek: opening and repainting it, against the 16 ms tick.
  std::vector<double> cached;
  for (int i = 0; i < 20; ++i) {
    ResetPeek();
    double a = NowMs();
    OpenPeek(0);
    Paint();
    cached.push_back(NowMs() - a);
  }
  printf("cached preview: open and repaint %.2f ms (%.2f of the 16 ms tick)\n", Median(cached), Median(cached) / 16.0);

  for (int dpi : {96, 192}) ArchivePeek(folder, dpi);
  return EndBench(token);
}
