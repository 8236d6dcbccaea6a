// The "--shot" command line and the BMP header of its file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ShotArgs {
  std::wstring path;
  int scale = 1;
};

const int kMaxShotScale = 8;

bool HasShotSwitch(const std::wstring& commandLine);
// Path and scale behind the first "--shot": a trailing " x<N>" is taken off first, then blanks and quotes.
ShotArgs ParseShotArgs(const std::wstring& commandLine);

// The 54-byte header of a top-down 32-bpp BMP; empty when the sizes are not positive or too large.
std::vector<uint8_t> BmpHeader(int width, int height);
