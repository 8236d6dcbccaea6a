// The card's caption: the window title without a trailing application name, which is recognised by
// the FileDescription of the process image or by its exe base name.
#include <map>
#include <string>
#include <vector>

#include "tabsbar/bar_preview.h"
#include "tabsbar/bar_preview_rules.h"
#include "tabsbar/window_query.h"

namespace {

// Builds the card's caption from a window's title. A title with no separator is returned as it
// stands; otherwise the process image is looked up and its description and exe base name go to
// CaptionFromTitle. Descriptions are cached by image path and not dropped, so an image without one
// is not read again.
std::map<std::wstring, std::wstring> AppDescriptionCache;

std::wstring QueryText(const std::vector<BYTE>& data, const wchar_t* path) {
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), path, &value, &length) || !value || length == 0) return std::wstring();
  const wchar_t* text = static_cast<const wchar_t*>(value);
  size_t n = 0;
  while (n < length && text[n]) ++n;
  return std::wstring(text, n);
}

std::wstring ReadFileDescription(const std::wstring& image) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(image.c_str(), &ignored);
  // Zero means no version data; the cap refuses blocks above 16 MiB before allocating.
  if (size == 0 || size > (16u << 20)) return std::wstring();
  std::vector<BYTE> data(size);
  if (!GetFileVersionInfoW(image.c_str(), 0, size, data.data())) return std::wstring();
  const wchar_t* tries[] = {L"\\StringFileInfo\\080404b0\\FileDescription", L"\\StringFileInfo\\040904b0\\FileDescription",
                            L"\\StringFileInfo\\040904e4\\FileDescription"};
  for (const wchar_t* path : tries) {
    std::wstring text = QueryText(data, path);
    if (!text.empty()) return text;
  }
  void* value = nullptr;
  UINT length = 0;
  // Two WORDs are read below, so fewer than 4 bytes cannot be used. A pair of 0x0409 and 0x04b0
  // gives the key 040904b0.
  if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &length) || !value || length < 4)
    return std::wstring();
  const WORD* pair = static_cast<const WORD*>(value);
  wchar_t path[64];
  swprintf(path, 64, L"\\StringFileInfo\\%04x%04x\\FileDescription", pair[0], pair[1]);
  return QueryText(data, path);
}

// The returned reference stays valid when later images are added, because std::map does not move
// its nodes.
const std::wstring& DescriptionOf(const std::wstring& image) {
  auto it = AppDescriptionCache.find(image);
  if (it != AppDescriptionCache.end()) return it->second;
  return AppDescriptionCache[image] = ReadFileDescription(image);
}

}  // namespace

std::wstring GetWindowCaption(HWND window) {
  wchar_t buffer[512] = {};
  int n = GetWindowTextW(window, buffer, 512);
  std::wstring title(buffer, n > 0 ? static_cast<size_t>(n) : 0);
  // This early return spares titles with nothing to strip the process and version lookup.
  if (FindTitleSeparators(title).empty()) return title;
  std::wstring image = Query.processImagePath(Query.windowProcessId(window));
  if (image.empty()) return CaptionFromTitle(title, std::wstring(), std::wstring());
  return CaptionFromTitle(title, DescriptionOf(image), ExeBaseName(image));
}
