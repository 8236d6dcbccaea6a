#include "Drawer/window/icon_cache.h"

#include <shellapi.h>

#include <cstring>
#include <deque>
#include <map>
#include <unordered_map>

#include "Drawer/core/access_time.h"
#include "Drawer/core/drawer_log.h"
#include "Drawer/core/file_system.h"
#include "Drawer/core/file_types.h"
#include "Drawer/core/icon_file_read.h"
#include "Drawer/core/shell_items.h"
#include "Drawer/core/shell_link_file.h"
#include "Drawer/core/url_shortcut.h"
#include "common/long_path.h"
#include "common/dib.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

bool LoadShellIcon(const std::wstring& path, HICON* icon, int* systemIndex) {
  AccessTimeGuard guard(path);
  SHFILEINFOW info = {};
  DWORD_PTR ok = 0;
  if (HasPartEndingInDotOrBlank(path.c_str())) {
    // The shell would read the look-alike's: the item of the exact name is asked.
    PIDLIST_ABSOLUTE list = nullptr;
    if (ExactItemIdList(path, &list) == 0) {
      ok = SHGetFileInfoW(reinterpret_cast<const wchar_t*>(list), 0, &info, sizeof(info),
                          SHGFI_PIDL | SHGFI_ICON | SHGFI_SYSICONINDEX);
      ILFree(list);
    }
  } else {
    ok = SHGetFileInfoW(path.c_str(), 0, &info, sizeof(info), SHGFI_ICON | SHGFI_SYSICONINDEX);
  }
  *icon = ok ? info.hIcon : nullptr;
  *systemIndex = ok ? info.iIcon : -1;
  return *icon != nullptr;
}

bool LoadSharedIcon(const std::wstring& name, DWORD attributes, HICON* icon, int* systemIndex) {
  SHFILEINFOW info = {};
  DWORD_PTR ok = SHGetFileInfoW(name.c_str(), attributes, &info, sizeof(info),
                                SHGFI_ICON | SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES);
  *icon = ok ? info.hIcon : nullptr;
  *systemIndex = ok ? info.iIcon : -1;
  return *icon != nullptr;
}

bool LoadLocationIcon(const std::wstring& file, int index, HICON* icon) {
  *icon = nullptr;
  return ExtractIconExW(file.c_str(), index, icon, nullptr, 1) > 0 && *icon;
}

uint32_t TickNow() { return GetTickCount(); }

struct FailureRecord {
  uint32_t count = 0;
  uint32_t retryAt = 0;
};

uint64_t freedImages = 0;  // raised as an image is freed: a new one may take its address

// A bounded map from key to image; the oldest entry goes first.
template <typename Key>
struct BoundedImages {
  std::map<Key, GpImage*> images;
  std::deque<Key> order;
  size_t limit = 0;

  GpImage* Find(const Key& key) const {
    auto it = images.find(key);
    return it == images.end() ? nullptr : it->second;
  }
  void Put(const Key& key, GpImage* image) {
    auto it = images.find(key);
    if (it != images.end()) {
      GdipDisposeImage(it->second);
      ++freedImages;
      it->second = image;
      return;
    }
    while (images.size() >= limit && !order.empty()) {
      auto old = images.find(order.front());
      order.pop_front();
      if (old != images.end()) {
        GdipDisposeImage(old->second);
        ++freedImages;
        images.erase(old);
      }
    }
    images[key] = image;
    order.push_back(key);
  }
  void Clear() {
    for (auto& entry : images) GdipDisposeImage(entry.second);
    freedImages += images.size();
    images.clear();
    order.clear();
  }
};

BoundedImages<std::wstring> byPath{{}, {}, kIconCachePathLimit};
BoundedImages<int> byIndex{{}, {}, kIconCacheIndexLimit};
// Which system icon index an ordinary file showed; names only, bounded by clearing.
std::unordered_map<std::wstring, int> indexOfPath;
const size_t kIndexOfPathLimit = 8192;  // about 1.5 MB of names
// The system icon index of each kind of ordinary entry ("\\" a plain folder, else ".ext").
std::unordered_map<std::wstring, int> indexOfKind;
const size_t kIndexOfKindLimit = 1024;
// Icons internet shortcuts name of their own, by location ("file,index" in lower case), and the
// location each shortcut named (empty: it shows its kind's icon); names only, bounded by clearing.
BoundedImages<std::wstring> byLocation{{}, {}, kIconCacheLocationLimit};
std::unordered_map<std::wstring, std::wstring> locationOfPath;
const size_t kLocationOfPathLimit = 4096;
std::map<std::wstring, FailureRecord> IconFailures;
const size_t kFailureLimit = 4096;

// Programs, shortcuts and icon files carry icons of their own.
bool HasOwnIcon(const std::wstring& path) {
  int row = FindFileTypeRow(path);
  if (row >= 0) {
    const FileTypeRow& r = FileTypeTable[row];
    if (r.category == kCategoryPrograms || r.category == kCategoryShortcuts) return true;
    if (std::wcscmp(r.extension, L"ico") == 0) return true;
  }
  size_t dot = FindExtensionDot(path);
  if (dot == std::wstring::npos) return false;
  std::wstring ext = path.substr(dot + 1);
  for (wchar_t& c : ext) c = static_cast<wchar_t>(towlower(c));
  return ext == L"cur" || ext == L"ani" || ext == L"scr" || ext == L"cpl";
}

// One scratch DIB that every icon is drawn into before its pixels are copied into a bitmap GDI+ owns:
// the cache itself keeps no GDI object.
struct IconScratch {
  HDC dc = nullptr;
  HBITMAP dib = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
  int n = 0;
};
IconScratch scratch;

void FreeScratch() {
  if (scratch.old) SelectObject(scratch.dc, scratch.old);
  if (scratch.dib) DeleteObject(scratch.dib);
  if (scratch.dc) DeleteDC(scratch.dc);
  scratch = IconScratch();
}

bool ReadyScratch(int n) {
  if (scratch.dc && scratch.n == n) return true;
  FreeScratch();
  HDC screen = GetDC(nullptr);
  if (!screen) return false;
  scratch.dc = CreateCompatibleDC(screen);
  void* bits = nullptr;
  if (scratch.dc) scratch.dib = CreateTopDownDib(screen, n, n, &bits);
  ReleaseDC(nullptr, screen);
  if (!scratch.dib || !bits) {
    FreeScratch();
    return false;
  }
  scratch.old = SelectObject(scratch.dc, scratch.dib);
  scratch.bits = static_cast<uint32_t*>(bits);
  scratch.n = n;
  return true;
}

GpImage* ImageFromIcon(HICON icon) {
  int n = GetSystemMetrics(SM_CXICON);
  if (n < 1) n = 32;
  if (!ReadyScratch(n)) return nullptr;
  std::memset(scratch.bits, 0, static_cast<size_t>(n) * n * 4);
  DrawIconEx(scratch.dc, 0, 0, icon, n, n, 0, nullptr, DI_NORMAL);
  GdiFlush();
  const uint32_t* px = scratch.bits;
  bool alpha = false;
  for (int i = 0; i < n * n && !alpha; ++i) alpha = (px[i] >> 24) != 0;
  GpBitmap* bitmap = nullptr;
  if (!alpha) {
    GdipCreateBitmapFromHICON(icon, &bitmap);  // the icon's mask gives the transparency
    return bitmap;
  }
  // DrawIconEx leaves premultiplied pixels.
  if (GdipCreateBitmapFromScan0(n, n, 0, PixelFormat32bppPARGB, nullptr, &bitmap) != Ok) return nullptr;
  BitmapData data = {};
  Rect all(0, 0, n, n);
  if (GdipBitmapLockBits(bitmap, &all, ImageLockModeWrite, PixelFormat32bppPARGB, &data) != Ok) {
    GdipDisposeImage(bitmap);
    return nullptr;
  }
  for (int y = 0; y < n; ++y) {
    std::memcpy(static_cast<BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride, px + y * n,
                static_cast<size_t>(n) * 4);
  }
  GdipBitmapUnlockBits(bitmap, &data);
  return bitmap;
}

void NoteFailure(const std::wstring& path, uint32_t now) {
  if (IconFailures.size() >= kFailureLimit && IconFailures.find(path) == IconFailures.end()) IconFailures.clear();
  auto inserted = IconFailures.emplace(path, FailureRecord());
  FailureRecord& f = inserted.first->second;
  if (inserted.second) AppendLogLine(L"iconfail " + path);
  f.count += 1;
  f.retryAt = now + IconRetryDelay(f.count);
}

// The kind whose icon an ordinary entry shows, and the name and attributes that stand for it; false
// when only the entry itself can tell (a read-only or system folder may carry an icon of its own).
bool SharedKindOf(const std::wstring& path, std::wstring* kind, std::wstring* probe, DWORD* attributes) {
  DWORD a = PathAttributes(path);
  if (a == INVALID_FILE_ATTRIBUTES) return false;
  if (a & FILE_ATTRIBUTE_DIRECTORY) {
    if (a & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM)) return false;
    *kind = L"\\";
    *probe = L"folder";
    *attributes = FILE_ATTRIBUTE_DIRECTORY;
    return true;
  }
  size_t dot = FindExtensionDot(path);
  *kind = dot == std::wstring::npos ? L"." : path.substr(dot);
  for (wchar_t& c : *kind) c = static_cast<wchar_t>(towlower(c));
  *probe = L"file" + *kind;
  *attributes = FILE_ATTRIBUTE_NORMAL;
  return true;
}

void RememberIndex(const std::wstring& path, int index) {
  if (indexOfPath.size() >= kIndexOfPathLimit) indexOfPath.clear();
  indexOfPath[path] = index;
}

// The shared image of an ordinary entry's kind, loading the kind's icon once; null when the entry
// must be asked itself.
GpImage* SharedKindImage(const std::wstring& path) {
  std::wstring kind, probe;
  DWORD attributes = 0;
  if (!IconSource.loadShared || !SharedKindOf(path, &kind, &probe, &attributes)) return nullptr;
  auto known = indexOfKind.find(kind);
  if (known != indexOfKind.end()) {
    if (GpImage* image = byIndex.Find(known->second)) {
      RememberIndex(path, known->second);
      return image;
    }
  }
  HICON icon = nullptr;
  int index = -1;
  if (!IconSource.loadShared(probe, attributes, &icon, &index) || !icon) return nullptr;
  GpImage* image = index >= 0 ? byIndex.Find(index) : nullptr;
  if (!image && index >= 0) {
    image = ImageFromIcon(icon);
    if (image) byIndex.Put(index, image);
  }
  DestroyIcon(icon);
  if (!image) return nullptr;
  if (indexOfKind.size() >= kIndexOfKindLimit) indexOfKind.clear();
  indexOfKind[kind] = index;
  RememberIndex(path, index);
  return image;
}

bool IsInternetShortcut(const std::wstring& path) {
  size_t dot = FindExtensionDot(path);
  return dot != std::wstring::npos && path.size() - dot == 4 && _wcsicmp(path.c_str() + dot, L".url") == 0;
}

void RememberLocation(const std::wstring& path, const std::wstring& key) {
  if (locationOfPath.size() >= kLocationOfPathLimit) locationOfPath.clear();
  locationOfPath[path] = key;
}

// An internet shortcut shows the icon it names, loaded once per location, or else its kind's icon:
// asking the shell about the file itself would add entries to the system image lists for good.
GpImage* InternetShortcutImage(const std::wstring& path, uint32_t now) {
  auto known = locationOfPath.find(path);
  if (known != locationOfPath.end()) {
    if (known->second.empty()) {
      auto index = indexOfPath.find(path);
      if (index != indexOfPath.end()) {
        if (GpImage* image = byIndex.Find(index->second)) return image;
      }
    } else if (GpImage* image = byLocation.Find(known->second)) {
      return image;
    }
  }
  auto failed = IconFailures.find(path);
  if (failed != IconFailures.end() && static_cast<int32_t>(now - failed->second.retryAt) < 0) return nullptr;
  std::wstring file;
  int index = 0;
  if (IconSource.loadLocation && UrlShortcutIconLocation(path, &file, &index)) {
    std::wstring key = file + L"," + std::to_wstring(index);
    for (wchar_t& c : key) c = static_cast<wchar_t>(towlower(c));
    GpImage* image = byLocation.Find(key);
    HICON icon = nullptr;
    if (!image && IconSource.loadLocation(file, index, &icon) && icon) {
      image = ImageFromIcon(icon);
      if (image) byLocation.Put(key, image);
    }
    if (icon) DestroyIcon(icon);
    if (image) {
      RememberLocation(path, key);
      IconFailures.erase(path);
      return image;
    }
  }
  if (GpImage* image = SharedKindImage(path)) {
    RememberLocation(path, std::wstring());
    IconFailures.erase(path);
    return image;
  }
  NoteFailure(path, now);
  return nullptr;
}

}  // namespace

const IconSourceTable kRealIconSource = {LoadShellIcon, TickNow, LoadSharedIcon, LoadLocationIcon};
IconSourceTable IconSource = kRealIconSource;

uint32_t IconRetryDelay(uint32_t failures) {
  if (failures < 1) failures = 1;
  uint64_t delay = static_cast<uint64_t>(kIconRetryFirstMs) << (failures > 7 ? 6 : failures - 1);
  return delay > kIconRetryLongestMs ? kIconRetryLongestMs : static_cast<uint32_t>(delay);
}

Gdiplus::GpImage* GetFileIconImage(const std::wstring& path) {
  if (IsInternetShortcut(path) && IconSource.loadShared) return InternetShortcutImage(path, IconSource.now());
  bool own = HasOwnIcon(path);
  if (own) {
    if (GpImage* image = byPath.Find(path)) return image;
  }
  // Ordinary entries, and files whose own icons were refused, show their kind's icon.
  auto known = indexOfPath.find(path);
  if (known != indexOfPath.end()) {
    if (GpImage* image = byIndex.Find(known->second)) return image;
  }
  // A failed path waits out its delay before the file system is asked about it again: every paint of
  // its row would otherwise read the entry's attributes.
  uint32_t now = IconSource.now();
  auto failed = IconFailures.find(path);
  if (failed != IconFailures.end() && static_cast<int32_t>(now - failed->second.retryAt) < 0) return nullptr;
  // The shell decodes a file's own icons whole: a shortcut's icon file or target, and a program's or an
  // icon file's own icons, are checked first.
  bool refused = own && (IsShellLinkPath(path) ? !ShellLinkSafeToResolve(path)
                                               : CarriesOwnIcon(path) && !IconFileLoadable(path));
  if (!own || refused) {
    if (GpImage* image = SharedKindImage(path)) {
      IconFailures.erase(path);
      return image;
    }
  }
  if (refused) {
    NoteFailure(path, now);
    return nullptr;
  }

  HICON icon = nullptr;
  int index = -1;
  if (!IconSource.load(path, &icon, &index) || !icon) {
    NoteFailure(path, now);
    return nullptr;
  }
  GpImage* image = nullptr;
  bool shared = !own && index >= 0;
  if (shared) image = byIndex.Find(index);
  bool made = false;
  if (!image) {
    image = ImageFromIcon(icon);
    made = image != nullptr;
  }
  DestroyIcon(icon);
  if (!image) {
    NoteFailure(path, now);
    return nullptr;
  }
  if (shared) {
    RememberIndex(path, index);
    if (made) byIndex.Put(index, image);
  } else {
    byPath.Put(path, image);
  }
  IconFailures.erase(path);
  return image;
}

IconCacheCounts GetIconCacheCounts() {
  IconCacheCounts c;
  c.byPath = byPath.images.size();
  c.byIndex = byIndex.images.size();
  c.failures = IconFailures.size();
  c.names = indexOfPath.size() + locationOfPath.size();
  c.byLocation = byLocation.images.size();
  return c;
}

void ClearIconCache() {
  byPath.Clear();
  byIndex.Clear();
  byLocation.Clear();
  indexOfPath.clear();
  locationOfPath.clear();
  indexOfKind.clear();
  IconFailures.clear();
  FreeScratch();
}

uint64_t IconImagesGeneration() { return freedImages; }
