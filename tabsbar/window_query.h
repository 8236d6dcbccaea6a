// The window queries that the tracking depends on, behind a table so tests can script windows.
#pragma once
#include <windows.h>
#include <dwmapi.h>

#include <string>

struct WindowQueries {
  // DWMWA_CLOAKED readable and non-zero.
  bool (*isCloaked)(HWND window);
  // DWMWA_EXTENDED_FRAME_BOUNDS; false when unreadable.
  bool (*frameBounds)(HWND window, RECT* bounds);
  HWND (*foregroundWindow)();
  // Top-level windows in z-order, topmost first.
  void (*enumWindows)(WNDENUMPROC callback, LPARAM param);
  DWORD (*windowProcessId)(HWND window);
  // Full image path of a process; empty when it cannot be opened or read.
  std::wstring (*processImagePath)(DWORD processId);
  // Icon 0 of an image file: the small one, else the large one; null when there is none.
  HICON (*extractImageIcon)(const std::wstring& imagePath);
  // WM_GETICON of one kind, waiting at most 60 ms and handling no other sent message meanwhile; null when
  // the window answers none.
  HICON (*askWindowIcon)(HWND window, WPARAM kind);
  // DWM thumbnails of the preview card.
  HRESULT (*registerThumbnail)(HWND destination, HWND source, HTHUMBNAIL* thumbnail);
  HRESULT (*updateThumbnail)(HTHUMBNAIL thumbnail, const DWM_THUMBNAIL_PROPERTIES* properties);
  HRESULT (*unregisterThumbnail)(HTHUMBNAIL thumbnail);
};

// The real calls; tests replace entries and restore them.
extern WindowQueries Query;
WindowQueries RealWindowQueries();
