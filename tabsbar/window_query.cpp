/*
 * Wraps the Win32 and DWM window calls in plain functions and collects them in a table of function
 * pointers. RealWindowQueries builds a fresh table on each call, and the global Query starts out
 * as one, so a caller that goes through Query sees a replaced entry at its next call. The query
 * wrappers turn a failure into a plain value such as false, null or process id 0, while the
 * thumbnail entries hand back the HRESULT of DWM.
 */
#include "tabsbar/window_query.h"

#include <dwmapi.h>
#include <shellapi.h>

#include "common/process_image.h"
#include "tabsbar/shell_items.h"

namespace {

// A failed attribute read counts as not cloaked, so a window whose state cannot be read can still
// get a tab.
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
  // Stays 0 when the window no longer exists.
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

HICON RealAskWindowIcon(HWND window, WPARAM kind) {
  // SMTO_BLOCK: a message sent to the bar meanwhile would otherwise run inside the window-list refresh.
  DWORD_PTR result = 0;
  // A zero return covers both a timeout and a hung window; the result is then not looked at.
  if (!SendMessageTimeoutW(window, WM_GETICON, kind, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, 60, &result)) return nullptr;
  return reinterpret_cast<HICON>(result);
}

HRESULT RealRegisterThumbnail(HWND destination, HWND source, HTHUMBNAIL* thumbnail) {
  return DwmRegisterThumbnail(destination, source, thumbnail);
}

HRESULT RealUpdateThumbnail(HTHUMBNAIL thumbnail, const DWM_THUMBNAIL_PROPERTIES* properties) {
  return DwmUpdateThumbnailProperties(thumbnail, properties);
}

}  // namespace

WindowQueries RealWindowQueries() {
  // Filled by position, so the order must follow the members of WindowQueries; the thumbnail
  // members stay null until they are assigned by name below.
  WindowQueries q = {RealIsCloaked,       RealFrameBounds,       RealForeground,       RealEnumWindows,
                     RealWindowProcessId, ProcessImagePath,     ExtractProgramIcon, RealAskWindowIcon};
  q.registerThumbnail = RealRegisterThumbnail;
  q.updateThumbnail = RealUpdateThumbnail;
  q.unregisterThumbnail = DwmUnregisterThumbnail;
  return q;
}

WindowQueries Query = RealWindowQueries();
