// Where kept pixels live: a heap of their own for small layers, pages of their own for large ones.
#include <windows.h>

#include <atomic>

#include "Drawer/window/drawing_kit.h"

namespace {

HANDLE LayerHeap() {
  static HANDLE heap = HeapCreate(0, 0, 0);
  return heap ? heap : GetProcessHeap();
}

size_t WholePages(size_t bytes) { return (bytes + 4095) & ~static_cast<size_t>(4095); }

// Dropped page blocks kept for reuse: an animation that makes a layer of the same size each frame then
// asks the system for nothing.
const int kKeptBlocks = 8;
struct KeptPages {
  SRWLOCK lock = SRWLOCK_INIT;
  void* block[kKeptBlocks] = {};
  size_t bytes[kKeptBlocks] = {};
  int count = 0;
  size_t held = 0;
};
KeptPages kept;
std::atomic<size_t> pageBytes{0};
std::atomic<size_t> pageRequests{0};

void* TakeKept(size_t bytes) {
  void* p = nullptr;
  AcquireSRWLockExclusive(&kept.lock);
  for (int i = 0; i < kept.count && !p; ++i) {
    if (kept.bytes[i] != bytes) continue;
    p = kept.block[i];
    kept.held -= bytes;
    --kept.count;
    kept.block[i] = kept.block[kept.count];
    kept.bytes[i] = kept.bytes[kept.count];
  }
  ReleaseSRWLockExclusive(&kept.lock);
  return p;
}

bool Keep(void* p, size_t bytes) {
  bool keep = false;
  AcquireSRWLockExclusive(&kept.lock);
  if (kept.count < kKeptBlocks && kept.held + bytes <= kLayerPagesKept) {
    kept.block[kept.count] = p;
    kept.bytes[kept.count] = bytes;
    ++kept.count;
    kept.held += bytes;
    keep = true;
  }
  ReleaseSRWLockExclusive(&kept.lock);
  return keep;
}

}  // namespace

size_t LayerPageBytes() { return pageBytes.load(); }
size_t LayerPageRequests() { return pageRequests.load(); }

void* AllocateLayerBytes(size_t bytes) {
  if (bytes < kLayerPagesFrom) return HeapAlloc(LayerHeap(), 0, bytes ? bytes : 1);
  size_t pages = WholePages(bytes);
  if (void* p = TakeKept(pages)) return p;
  void* p = VirtualAlloc(nullptr, pages, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  ++pageRequests;
  if (p) pageBytes += pages;
  return p;
}

void FreeLayerBytes(void* p, size_t bytes) {
  if (!p) return;
  if (bytes < kLayerPagesFrom) {
    HeapFree(LayerHeap(), 0, p);
    return;
  }
  size_t pages = WholePages(bytes);
  if (Keep(p, pages)) return;
  VirtualFree(p, 0, MEM_RELEASE);
  pageBytes -= pages;
}
