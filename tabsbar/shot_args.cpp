/*
 * Turns the raw command line into a path and scale, and builds the BMP header for an image size,
 * without touching files or windows. Parsing trims the text from its end: the scale suffix goes
 * first, because a closing quote stands in front of it. An unusable size yields an empty header,
 * which callers test as a refusal.
 */
#include "tabsbar/shot_args.h"

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

void PutLe(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

bool HasShotSwitch(const std::wstring& commandLine) { return commandLine.find(L"--shot") != std::wstring::npos; }

ShotArgs ParseShotArgs(const std::wstring& commandLine) {
  ShotArgs args;
  size_t at = commandLine.find(L"--shot");
  if (at == std::wstring::npos) return args;
  at += 6;
  while (at < commandLine.size() && IsBlank(commandLine[at])) ++at;
  std::wstring path = commandLine.substr(at, 259);

  // Scale suffix: blank, 'x', an optional sign and digits at the very end (blanks behind it allowed);
  // without digits the scale is 1.
  size_t end = path.size();
  while (end > 0 && IsBlank(path[end - 1])) --end;
  size_t digits = end;
  while (digits > 0 && path[digits - 1] >= L'0' && path[digits - 1] <= L'9') --digits;
  size_t sign = digits;
  if (sign > 0 && (path[sign - 1] == L'-' || path[sign - 1] == L'+')) --sign;
  // For `a.bmp x3`, end is 8 and digits and sign are 7, so the x is at 6, the blank at 5, and the
  // path shrinks to 5 characters.
  if (sign >= 2 && path[sign - 1] == L'x' && path[sign - 2] == L' ') {
    long long n = 0;
    // Stopping once n passes the maximum keeps long digit runs from overflowing: x99 stops at 9
    // and is then clamped to 8.
    for (size_t i = digits; i < end && n <= kMaxShotScale; ++i) n = n * 10 + (path[i] - L'0');
    if (sign < digits && path[sign] == L'-') n = -n;
    args.scale = n < 1 ? 1 : (n > kMaxShotScale ? kMaxShotScale : static_cast<int>(n));
    path.resize(sign - 2);
  }

  while (!path.empty() && (IsBlank(path.back()) || path.back() == L'"')) path.pop_back();
  if (!path.empty() && path.front() == L'"') path.erase(0, 1);
  args.path = path;
  return args;
}

std::vector<uint8_t> BmpHeader(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  uint64_t image = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
  // The bound keeps pixels plus header within a signed 32-bit file size.
  if (image > 0x7FFFFFFFu - 54) return {};
  std::vector<uint8_t> h(54, 0);
  h[0] = 'B';
  h[1] = 'M';
  PutLe(h, 2, static_cast<uint32_t>(image + 54), 4);
  PutLe(h, 10, 54, 4);
  PutLe(h, 14, 40, 4);
  PutLe(h, 18, static_cast<uint32_t>(width), 4);
  PutLe(h, 22, static_cast<uint32_t>(-height), 4);
  PutLe(h, 26, 1, 2);
  PutLe(h, 28, 32, 2);
  PutLe(h, 34, static_cast<uint32_t>(image), 4);
  return h;
}
