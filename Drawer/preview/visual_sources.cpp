/*
 * Turns a file path into what a preview shows: the whole file as a memory stream, a bitmap copied
 * from the shell's thumbnail, or a caption for audio and video. The thumbnail and the media
 * properties are asked for through the PreviewPlatform table, which starts as a copy of the real
 * functions and may be given others. The real ones find their shell entry points at run time, so a
 * missing DLL or export ends in a null or false result and not in a failed start. What comes back
 * as a stream or bitmap belongs to the caller.
 */
#include "Drawer/preview/visual_sources.h"

#include <propsys.h>
#include <shobjidl.h>

#include <atomic>
#include <mutex>

#include "Drawer/core/access_time.h"
#include "Drawer/core/text_helpers.h"
#include "Drawer/preview/image_decode.h"
#include "Drawer/preview/preview_platform.h"
#include "Drawer/preview/preview_rules.h"

using Gdiplus::Bitmap;

namespace {

// Below 2^32, so a size that passes this limit fits the DWORD that a single ReadFile call takes.
const uint64_t kStreamLimit = 1879048192ull;  // 1.75 GiB

using CreateItemFn = HRESULT(WINAPI*)(PCWSTR, IBindCtx*, REFIID, void**);
using KeyFromNameFn = HRESULT(WINAPI*)(PCWSTR, PROPERTYKEY*);

// Entry points resolved once per process; readers see null or the finished pointer.
CreateItemFn CreateItemEntry() {
  // A failed lookup is kept as well: null stays null until the process ends. The DLL is not freed,
  // which keeps the pointer valid.
  static CreateItemFn fn = [] {
    HMODULE shell = LoadSystemLibrary(L"shell32.dll");
    return shell ? reinterpret_cast<CreateItemFn>(
                       reinterpret_cast<void*>(GetProcAddress(shell, "SHCreateItemFromParsingName")))
                 : nullptr;
  }();
  return fn;
}

KeyFromNameFn KeyFromNameEntry() {
  static KeyFromNameFn fn = [] {
    HMODULE propsys = LoadSystemLibrary(L"propsys.dll");
    return propsys ? reinterpret_cast<KeyFromNameFn>(
                         reinterpret_cast<void*>(GetProcAddress(propsys, "PSGetPropertyKeyFromName")))
                   : nullptr;
  }();
  return fn;
}

// The caller owns the HBITMAP and must give it to DeleteObject. Every failure, from a missing
// entry point to a file without a thumbnail, comes back as null.
HBITMAP RealThumbnail(const std::wstring& path, int width, int height) {
  CreateItemFn create = CreateItemEntry();
  if (!create) return nullptr;
  IShellItemImageFactory* images = nullptr;
  if (FAILED(create(path.c_str(), nullptr, IID_IShellItemImageFactory, reinterpret_cast<void**>(&images))) ||
      !images) {
    return nullptr;
  }
  HBITMAP bitmap = nullptr;
  if (FAILED(images->GetImage(SIZE{width, height}, SIIGBF_THUMBNAILONLY, &bitmap))) bitmap = nullptr;
  images->Release();
  return bitmap;
}

// text is written only once the property has been read, and an empty property counts as false. The
// shell allocates the string, so it is copied and then given back with CoTaskMemFree.
bool RealShellProperty(IShellItem2* item, const wchar_t* name, std::wstring& text) {
  KeyFromNameFn keyFromName = KeyFromNameEntry();
  if (!keyFromName || !item) return false;
  PROPERTYKEY key;
  if (FAILED(keyFromName(name, &key))) return false;
  LPWSTR value = nullptr;
  if (FAILED(item->GetString(key, &value)) || !value) return false;
  text = value;
  CoTaskMemFree(value);
  return !text.empty();
}

}  // namespace

// The entries are matched by position, so their order must follow the fields of
// PreviewPlatformTable.
const PreviewPlatformTable kRealPreviewPlatform = {ReadExifOrientationFromMetadata, RealShellProperty, RealThumbnail};
PreviewPlatformTable PreviewPlatform = kRealPreviewPlatform;

// The full path keeps the loader from picking up a DLL of the same name in another folder, and the
// altered search path flag needs an absolute path. A result of MAX_PATH or more means the buffer
// was too small and holds no usable folder.
HMODULE LoadSystemLibrary(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  std::wstring full = std::wstring(folder, n) + L"\\" + name;
  return LoadLibraryExW(full.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

IStream* FileToStream(const std::wstring& path) {
  HANDLE file = OpenForReadKeepAccessTime(path);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  IStream* stream = nullptr;
  LARGE_INTEGER size = {};
  // An empty file gives null, just as one over the limit does.
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && static_cast<uint64_t>(size.QuadPart) <= kStreamLimit) {
    DWORD bytes = static_cast<DWORD>(size.QuadPart);
    // The bytes are read straight into the stream's memory: one copy of the file, not two.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    void* data = memory ? GlobalLock(memory) : nullptr;
    DWORD got = 0;
    // A file that shrank after its size was taken delivers fewer bytes and is refused.
    bool read = data && ReadFile(file, data, bytes, &got, nullptr) && got == bytes;
    if (data) GlobalUnlock(memory);
    // TRUE hands the memory to the stream, which frees it on its last release. If no stream was
    // made, the block is still ours and is freed below.
    if (read && SUCCEEDED(CreateStreamOnHGlobal(memory, TRUE, &stream)) && stream) {
      memory = nullptr;  // owned by the stream now
      LARGE_INTEGER zero = {};
      stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    } else {
      stream = nullptr;
    }
    if (memory) GlobalFree(memory);
  }
  CloseHandle(file);
  return stream;
}

Bitmap* LoadShellThumbnail(const std::wstring& path, int width, int height, uint32_t& outWidth, uint32_t& outHeight,
                           bool& ok) {
  outWidth = outHeight = 0;
  ok = false;
  HBITMAP handle = PreviewPlatform.thumbnail ? PreviewPlatform.thumbnail(path, width, height) : nullptr;
  if (!handle) return nullptr;
  Bitmap* out = nullptr;
  BITMAP info = {};
  // Wine answers every file with a 1 × 1 picture; a side of 16 px or less is no thumbnail.
  if (GetObjectW(handle, sizeof(info), &info) && IsUsableThumbnail(static_cast<uint32_t>(info.bmWidth),
                                                                     static_cast<uint32_t>(info.bmHeight < 0 ? -info.bmHeight : info.bmHeight))) {
    // source works on the HBITMAP, so its scope has to end before DeleteObject is called on the
    // handle.
    Bitmap source(handle, nullptr);
    UINT w = source.GetWidth(), h = source.GetHeight();
    if (source.GetLastStatus() == Gdiplus::Ok && w > 0 && h > 0) {
      // Drawing into a new bitmap gives pixels that outlive the handle. Its size is that of the
      // thumbnail received, which may differ from the width and height asked for.
      out = new Bitmap(static_cast<INT>(w), static_cast<INT>(h), PixelFormat32bppARGB);
      if (out && out->GetLastStatus() == Gdiplus::Ok) {
        Gdiplus::Graphics g(out);
        g.DrawImage(&source, 0, 0, static_cast<INT>(w), static_cast<INT>(h));
        outWidth = w;
        outHeight = h;
        ok = true;
      } else {
        delete out;
        out = nullptr;
      }
    }
  }
  DeleteObject(handle);
  return out;
}

// Duration and bitrate are optional: whatever fails on the way leaves them empty, and the caption
// is still built with the size.
std::wstring FormatMediaInfo(const std::wstring& path, uint64_t fileSize) {
  std::wstring duration, bitrate;
  CreateItemFn create = CreateItemEntry();
  IShellItem2* item = nullptr;
  if (create && SUCCEEDED(create(path.c_str(), nullptr, IID_IShellItem2, reinterpret_cast<void**>(&item))) && item) {
    if (PreviewPlatform.shellProperty) {
      if (!PreviewPlatform.shellProperty(item, L"System.Media.Duration", duration)) duration.clear();
      if (!PreviewPlatform.shellProperty(item, L"System.Audio.EncodingBitrate", bitrate)) bitrate.clear();
    }
    item->Release();
  }
  return MediaCaption(duration, bitrate, FormatByteSize(fileSize));
}
