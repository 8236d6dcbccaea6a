#include "tabsbar/window_query.h"

#include <dwmapi.h>
#include <shellapi.h>

namespace {

bool RealIsCloaked(HWND window) {
  DWORD cloaked = 0;
  return SUCCEEDED(DwmGetWindowAttribute(window, DWMWA_CLOAKED, &cloaked, sizeof(cloaked))) && cloaked != 0;
}

bool RealFrameBounds(HWND window, RECT* bounds) {
  return SUCCEEDED(DwmGetWindowAttribute(window, DWMWA_EXTENDED_FRAME_BOUNDS, bounds, sizeof(*bounds)));
}

HWND RealForeground() { return GetForegroundWindow(); }

void RealEnumWindows(WNDENUMPROC callback, LPARAM param) { EnumWindows(callback, param); }

DWORD RealWindowProcessId(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

std::wstring RealProcessImagePath(DWORD processId) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (!process) return std::wstring();
  wchar_t path[260] = {};
  DWORD size = 260;
  std::wstring result;
  if (QueryFullProcessImageNameW(process, 0, path, &size) && size < 260) result.assign(path, size);
  CloseHandle(process);
  return result;
}

HICON RealExtractImageIcon(const std::wstring& imagePath) {
  HICON large = nullptr, small = nullptr;
  ExtractIconExW(imagePath.c_str(), 0, &large, &small, 1);
  if (small) {
    if (large && large != small) DestroyIcon(large);
    return small;
  }
  return large;
}

HRESULT RealRegisterThumbnail(HWND destination, HWND source, HTHUMBNAIL* thumbnail) {
  return DwmRegisterThumbnail(destination, source, thumbnail);
}

HRESULT RealUpdateThumbnail(HTHUMBNAIL thumbnail, const DWM_THUMBNAIL_PROPERTIES* properties) {
  return DwmUpdateThumbnailProperties(thumbnail, properties);
}

}  // namespace

WindowQueries RealWindowQueries() {
  WindowQueries q = {RealIsCloaked,       RealFrameBounds,       RealForeground,       RealEnumWindows,
                     RealWindowProcessId, RealProcessImagePath, RealExtractImageIcon};
  q.registerThumbnail = RealRegisterThumbnail;
  q.updateThumbnail = RealUpdateThumbnail;
  q.unregisterThumbnail = DwmUnregisterThumbnail;
  return q;
}

WindowQueries Query = RealWindowQueries();
