#include "Drawer/search/text_find.h"

wchar_t FoldWideCase(wchar_t w) {
  unsigned c = static_cast<unsigned>(w) & 0xFFFF;
  unsigned r = c;
  if (c >= 'A' && c <= 'Z') r = c + 32;
  else if (c < 0xC0) r = c;
  else if (c <= 0xDE) r = (c == 0xD7) ? c : c + 32;
  else if (c >= 0x100 && c <= 0x137) r = (c == 0x130) ? c : (c | 1);
  else if (c >= 0x139 && c <= 0x148) r = (c & 1) ? c + 1 : c;
  else if (c >= 0x14A && c <= 0x177) r = c | 1;
  else if (c == 0x178) r = 0xFF;
  else if (c >= 0x179 && c <= 0x17E) r = (c & 1) ? c + 1 : c;
  else if (c == 0x386) r = 0x3AC;
  else if (c >= 0x388 && c <= 0x38A) r = c + 37;
  else if (c == 0x38C) r = 0x3CC;
  else if (c == 0x38E || c == 0x38F) r = c + 63;
  else if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) r = c + 32;
  else if (c >= 0x400 && c <= 0x40F) r = c + 80;
  else if (c >= 0x410 && c <= 0x42F) r = c + 32;
  else if (c >= 0x460 && c <= 0x481) r = c | 1;
  else if (c >= 0x48A && c <= 0x4BF) r = c | 1;
  else if (c >= 0x4D0 && c <= 0x52F) r = c | 1;
  else if (c >= 0xFF21 && c <= 0xFF3A) r = c + 32;
  return static_cast<wchar_t>(r);
}

bool WideContainsFolded(const std::wstring& text, const std::wstring& needle) {
  if (needle.empty()) return true;
  if (needle.size() > text.size()) return false;
  std::wstring n(needle);
  for (wchar_t& c : n) c = FoldWideCase(c);
  for (size_t i = 0; i + n.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < n.size() && FoldWideCase(text[i + k]) == n[k]) ++k;
    if (k == n.size()) return true;
  }
  return false;
}
