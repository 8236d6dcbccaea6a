// Window snapshots: the capture itself, detached capture threads with issued records, and the
// bounded parallel capture before windows are minimised.
#include <algorithm>
#include <atomic>
#include <vector>

#include "common/dib.h"
#include "tabsbar/bar_config.h"
#include "tabsbar/bar_preview.h"
#include "tabsbar/bar_preview_rules.h"
#include "tabsbar/bar_state.h"
#include "tabsbar/window_list.h"
#include "tabsbar/window_query.h"

SnapshotMap Snapshots;

namespace {

// A capture handed to one thread. The UI thread issues it and keeps it in Issued until the result is
// adopted; whichever side finishes last frees it (state: 0 running, 1 captured, 2 abandoned).
struct SnapshotRequest {
  HWND hwnd = nullptr;
  HBITMAP result = nullptr;
  uint32_t id = 0;
  std::atomic<int> state{0};
};

std::atomic<int> RunningDetached{0};
std::atomic<int> RunningTotal{0};
uint32_t NextRequestId = 0;
std::map<uint32_t, SnapshotRequest*> Issued;

const int kMaxDetached = 16;
const DWORD kListWaitMs = 3000;
const UINT kHungProbeMs = 150;

bool FinishRequest(SnapshotRequest* request) {
  // True when the thread still owns the request (it was not abandoned).
  if (request->state.exchange(1) == 2) {
    if (request->result) DeleteObject(request->result);
    delete request;
    return false;
  }
  return true;
}

DWORD WINAPI SnapshotThreadProc(LPVOID param) {
  SnapshotRequest* request = static_cast<SnapshotRequest*>(param);
  HWND hwnd = request->hwnd;
  uint32_t id = request->id;
  if (hwnd && IsWindow(hwnd) && !IsIconic(hwnd)) request->result = CaptureWindowBitmap(hwnd);
  RunningDetached.fetch_sub(1);
  RunningTotal.fetch_sub(1);
  // The record is the UI thread's from here on; a lost post is picked up with the next result.
  if (FinishRequest(request)) PostMessageW(BarWindow, WM_BAR_SNAPSHOT_READY, reinterpret_cast<WPARAM>(hwnd), id);
  return 0;
}

DWORD WINAPI SnapshotListThreadProc(LPVOID param) {
  SnapshotRequest* request = static_cast<SnapshotRequest*>(param);
  if (IsWindow(request->hwnd) && !IsIconic(request->hwnd)) request->result = CaptureWindowBitmap(request->hwnd);
  RunningTotal.fetch_sub(1);
  FinishRequest(request);
  return 0;
}

bool BitmapSize(HBITMAP bitmap, int* w, int* h) {
  BITMAP bm = {};
  if (GetObjectType(bitmap) != OBJ_BITMAP || !GetObjectW(bitmap, sizeof(bm), &bm)) return false;
  *w = bm.bmWidth;
  *h = bm.bmHeight;
  return bm.bmWidth > 0 && bm.bmHeight > 0;
}

// Stores a capture of a listed, visible window (replacing the old one); otherwise frees it.
bool StoreSnapshot(HWND hwnd, HBITMAP bitmap) {
  if (!bitmap) return false;
  int w = 0, h = 0;
  if (!BitmapSize(bitmap, &w, &h)) return false;  // not a bitmap of ours: never deleted
  if (FindListedWindow(hwnd) < 0 || !IsWindow(hwnd) || IsIconic(hwnd)) {
    DeleteObject(bitmap);
    return false;
  }
  auto it = Snapshots.find(hwnd);
  if (it != Snapshots.end()) {
    if (it->second != bitmap) DeleteObject(it->second);
    it->second = bitmap;
  } else {
    Snapshots[hwnd] = bitmap;
  }
  OnSnapshotStored(hwnd);
  return true;
}

void AdoptFinished() {
  for (auto it = Issued.begin(); it != Issued.end();) {
    SnapshotRequest* request = it->second;
    if (request->state.load() != 1) {
      ++it;
      continue;
    }
    HWND hwnd = request->hwnd;
    HBITMAP bitmap = request->result;
    delete request;
    it = Issued.erase(it);
    StoreSnapshot(hwnd, bitmap);
  }
}

bool IsHung(HWND window) {
  DWORD_PTR result = 0;
  return !SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, kHungProbeMs, &result);
}

}  // namespace

int RunningSnapshotThreads() { return RunningTotal.load(); }

HBITMAP CaptureWindowBitmap(HWND window) {
  RECT frame = {};
  int w = 0, h = 0;
  if (Query.frameBounds(window, &frame)) {
    w = frame.right - frame.left;
    h = frame.bottom - frame.top;
  }
  if (w < 1 || w > 8192 || h < 1 || h > 8192) {
    RECT client = {};
    if (!GetClientRect(window, &client)) return nullptr;
    w = client.right - client.left;
    h = client.bottom - client.top;
    if (w < 1 || w > 8192 || h < 1 || h > 8192) return nullptr;
  }
  HDC windowDc = GetWindowDC(window);
  if (!windowDc) return nullptr;
  HDC memory = CreateCompatibleDC(windowDc);
  void* bits = nullptr;
  HBITMAP full = memory ? CreateTopDownDib(windowDc, w, h, &bits) : nullptr;
  if (!full) {
    if (memory) DeleteDC(memory);
    ReleaseDC(window, windowDc);
    return nullptr;
  }
  HGDIOBJ old = SelectObject(memory, full);
  // Systems that do not know PW_RENDERFULLCONTENT refuse the call; the plain form renders what it can.
  if (!PrintWindow(window, memory, PW_RENDERFULLCONTENT)) PrintWindow(window, memory, 0);
  GdiFlush();
  // Where the window cannot render into our DC (another process without PrintWindow support), what it
  // shows on the screen is copied from its window DC instead.
  if (IsBlankCapture(static_cast<const uint32_t*>(bits), static_cast<size_t>(w) * h))
    BitBlt(memory, 0, 0, w, h, windowDc, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  ReleaseDC(window, windowDc);

  int c = CaptureCrop(w, h, Sp(8));
  int cw = w - 2 * c, ch = h - 2 * c;
  CaptureSize size = CaptureTargetSize(cw, ch);
  HDC scaledDc = CreateCompatibleDC(memory);
  void* scaledBits = nullptr;
  HBITMAP scaled = scaledDc ? CreateTopDownDib(memory, size.w, size.h, &scaledBits) : nullptr;
  if (scaled) {
    HGDIOBJ oldFull = SelectObject(memory, full);
    HGDIOBJ oldScaled = SelectObject(scaledDc, scaled);
    SetStretchBltMode(scaledDc, HALFTONE);
    SetBrushOrgEx(scaledDc, 0, 0, nullptr);
    StretchBlt(scaledDc, 0, 0, size.w, size.h, memory, c, c, cw, ch, SRCCOPY);
    SelectObject(scaledDc, oldScaled);
    SelectObject(memory, oldFull);
  }
  if (scaledDc) DeleteDC(scaledDc);
  DeleteObject(full);
  if (!scaled) {
    DeleteDC(memory);
    return nullptr;
  }
  std::vector<uint32_t> pixels(static_cast<size_t>(size.w) * size.h);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = size.w;
  bi.bmiHeader.biHeight = -size.h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  int rows = GetDIBits(memory, scaled, 0, size.h, pixels.data(), &bi, DIB_RGB_COLORS);
  DeleteDC(memory);
  if (rows != size.h || IsBlankCapture(pixels.data(), pixels.size())) {
    DeleteObject(scaled);
    return nullptr;
  }
  return scaled;
}

void StartSnapshot(HWND window) {
  AdoptFinished();
  if (!window || !IsWindow(window) || IsIconic(window) || FindListedWindow(window) < 0) return;
  if (RunningDetached.fetch_add(1) + 1 > kMaxDetached) {
    RunningDetached.fetch_sub(1);
    return;
  }
  RunningTotal.fetch_add(1);
  SnapshotRequest* request = new SnapshotRequest;
  request->hwnd = window;
  request->id = ++NextRequestId;
  Issued[request->id] = request;
  HANDLE thread = CreateThread(nullptr, 0, SnapshotThreadProc, request, 0, nullptr);
  if (!thread) {
    Issued.erase(request->id);
    delete request;
    RunningDetached.fetch_sub(1);
    RunningTotal.fetch_sub(1);
    return;
  }
  CloseHandle(thread);
}

void OnSnapshotReady(WPARAM, LPARAM) {
  // The message only says that a capture finished: the bitmaps come from the records this window
  // issued, never from the message, so a message of another sender adopts or frees nothing.
  AdoptFinished();
}

void DropSnapshot(HWND window) {
  auto it = Snapshots.find(window);
  if (it == Snapshots.end()) return;
  DeleteObject(it->second);
  Snapshots.erase(it);
}

void SnapshotWindows(const std::vector<HWND>& windows) {
  std::vector<SnapshotRequest*> requests;
  std::vector<HANDLE> threads;
  for (HWND w : windows) {
    if (!IsWindow(w) || IsIconic(w) || IsHung(w)) continue;
    SnapshotRequest* request = new SnapshotRequest;
    request->hwnd = w;
    RunningTotal.fetch_add(1);
    HANDLE thread = CreateThread(nullptr, 0, SnapshotListThreadProc, request, 0, nullptr);
    if (!thread) {
      RunningTotal.fetch_sub(1);
      delete request;
      continue;
    }
    requests.push_back(request);
    threads.push_back(thread);
  }
  // Wait in chunks of at most MAXIMUM_WAIT_OBJECTS handles, all within one overall bound.
  ULONGLONG deadline = GetTickCount64() + kListWaitMs;
  for (size_t at = 0; at < threads.size(); at += MAXIMUM_WAIT_OBJECTS) {
    DWORD n = static_cast<DWORD>(std::min<size_t>(MAXIMUM_WAIT_OBJECTS, threads.size() - at));
    ULONGLONG now = GetTickCount64();
    DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
    WaitForMultipleObjects(n, threads.data() + at, TRUE, left);
  }
  int stored = 0;
  for (size_t i = 0; i < requests.size(); ++i) {
    CloseHandle(threads[i]);
    SnapshotRequest* request = requests[i];
    if (request->state.exchange(2) != 1) continue;  // still capturing: the thread frees it
    HWND hwnd = request->hwnd;
    HBITMAP bitmap = request->result;
    delete request;
    if (StoreSnapshot(hwnd, bitmap)) ++stored;
  }
  BarLog("snap all %d/%d", stored, static_cast<int>(windows.size()));
}
