// Which preview a file gets.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A drawing file that is a ZIP container with preview pictures inside.
bool IsZipBasedCdr(const std::wstring& path);

// The preview kind of a file from the installed decoders, the shell's thumbnail handlers and the
// file-type table (never the folder kind). UI thread.
int32_t ClassifyPreviewKind(const std::wstring& path);

// The shell has a thumbnail handler for the extension (without the dot); answers are kept.
bool HasShellThumbnailHandler(const std::wstring& extension);

// The picture extensions: the ten base ones, then every installed WIC decoder's (built once).
const std::vector<std::wstring>& ImageExtensionList();
