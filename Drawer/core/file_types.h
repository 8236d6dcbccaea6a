// The constant file-type table and the lookups over it.
#pragma once
#include <cstdint>
#include <string>

#include "Drawer/core/drawer_types.h"

struct FileTypeRow {
  const wchar_t* extension;  // lower case, without the dot
  int32_t category;
  int32_t subKind;
};

const int kFileTypeCount = 103;
extern const FileTypeRow FileTypeTable[kFileTypeCount];

const int kAccentCount = 6;
extern const uint32_t AccentPalette[kAccentCount];

// The colour a new tab takes when `tabCount` tabs exist.
uint32_t DefaultAccent(size_t tabCount);

// Offset of the extension's dot in `path` as PathFindExtensionW finds it, or npos for none.
size_t FindExtensionDot(const std::wstring& path);

// Row of the path's extension, -1 when none.
int FindFileTypeRow(const std::wstring& path);

bool IsTextLikeType(const std::wstring& path);
