// The system calls of the previews that Wine does not carry out, behind one table whose default is
// the real call; tests put stand-ins in its place.
#pragma once
#include <windows.h>
#include <shobjidl.h>
#include <wincodec.h>

#include <string>

struct PreviewPlatformTable {
  // EXIF orientation 1..8 of a decoded frame (1 when it has none).
  int (*exifOrientation)(IWICBitmapFrameDecode* frame);
  // A shell property's text by canonical name; false when there is none.
  bool (*shellProperty)(IShellItem2* item, const wchar_t* name, std::wstring& text);
  // A thumbnail-only picture of the file (the caller deletes it), null when there is none.
  HBITMAP (*thumbnail)(const std::wstring& path, int width, int height);
};
extern PreviewPlatformTable PreviewPlatform;
extern const PreviewPlatformTable kRealPreviewPlatform;

// A DLL of the system folder, never one found by the search path; null when it cannot be loaded.
HMODULE LoadSystemLibrary(const wchar_t* name);
