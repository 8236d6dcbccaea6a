// The "--shot" screenshot mode: renders the bar into a BMP file without a window.
#pragma once
#include <string>

// The process exit code: 0 when the file was written, 2 when it was not.
int RunShotMode(const std::wstring& commandLine);
// The pixels of a top-down 32-bpp image; false when the file could not be written completely.
bool WriteBmpFile(const std::wstring& path, const void* pixels, int width, int height);
