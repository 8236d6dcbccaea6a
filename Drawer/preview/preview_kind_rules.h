// The preview kind of a file from its extension and what the system offers for it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the classification asks the system; the program answers from WIC, the registry and the file.
struct PreviewKindSources {
  const std::vector<std::wstring>* imageExtensions = nullptr;  // lower case, no dot
  bool (*hasThumbnailHandler)(const std::wstring& extension) = nullptr;
  bool (*isZipBasedCdr)(const std::wstring& path) = nullptr;
};

// The ten picture extensions every system decodes, before the installed decoders' own.
extern const wchar_t* const kBaseImageExtensions[10];

// The kind of a file (never the folder kind: callers test folders first).
int32_t ClassifyPreviewKindWith(const std::wstring& path, const PreviewKindSources& sources);

// Extensions whose shell objects never get thumbnails.
bool IsThumbnailExcluded(const std::wstring& lowerExtension);
