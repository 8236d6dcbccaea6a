/*
 * Plain arithmetic and string rules for the preview card; nothing here touches a window or keeps
 * state between calls. The tip clamp narrows its width first and then reuses the card clamp, so
 * tip and card stop at the same edges. The caption rule joins the separator search with the loose
 * name match and falls back to the whole title when no segment matches.
 */
#include "tabsbar/bar_preview_rules.h"

#include <algorithm>
#include <cwctype>

int ContentHeightFor(int innerWidth, int w, int h) {
  if (w <= 0 || h <= 0) return -1;
  // Working in double keeps innerWidth * h from overflowing int. A 1920 × 1080 window at
  // innerWidth 240 gives 135.
  return static_cast<int>(static_cast<double>(innerWidth) * h / w + 0.5);
}

int CardHeight(int contentHeight, int minContent, int maxContent, int strip, int border) {
  return std::min(maxContent, std::max(minContent, contentHeight)) + strip + 2 * border;
}

int ClampCardX(int x, int width, int workLeft, int workRight) {
  if (x <= workLeft + 3) x = workLeft + 4;
  // The high edge is applied last and wins: a 100 px card in a work area of 0..50 ends at x = -54,
  // not 4.
  if (x + width >= workRight - 3) x = workRight - width - 4;
  return x;
}

TipSpan ClampTipSpan(int x, int width, int workLeft, int workRight) {
  int room = workRight - workLeft - 8;
  if (width > room) width = room > 1 ? room : 1;
  return {ClampCardX(x, width, workLeft, workRight), width};
}

int ClampCardY(int y, int height, int monitorTop, int monitorBottom) {
  if (y <= monitorTop + 3) y = monitorTop + 4;
  if (y + height >= monitorBottom - 3) y = monitorBottom - 4 - height;
  return y;
}

GrowFrame GrowInFrame(const TabRect& target, int n) {
  if (n > 8) return {target, 255};
  // The steps slow down towards the end: n = 1 gives p = 17/81, so about 93.7 % of the final size
  // and alpha 53. Steps above 8 return the target itself, free of rounding.
  double q = 1.0 - n / 9.0;
  double p = 1.0 - q * q;
  int tw = target.right - target.left, th = target.bottom - target.top;
  double f = 1.0 - (1.0 - p) * 0.08;
  int w = static_cast<int>(tw * f + 0.5), h = static_cast<int>(th * f + 0.5);
  int cx = target.left + tw / 2, cy = target.top + th / 2;
  TabRect r = {cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h};
  return {r, static_cast<int>(p * 255)};
}

GlideAxis GlideAxisAt(double p0, double p1, double v0, double t) {
  t = std::clamp(t, 0.0, 1.0);
  double s0 = v0 * 0.34;
  // The start slope is v0 scaled to the 0.34 s glide, then limited so that the curve neither
  // overshoots p1 nor first runs backwards. From 0 to 100 with v0 = 2000 the slope 680 is cut to
  // 300; with v0 = -500 it becomes 0.
  double m0 = p1 >= p0 ? std::min(3 * (p1 - p0), std::max(s0, 0.0)) : std::max(3 * (p1 - p0), std::min(s0, 0.0));
  double t2 = t * t, t3 = t2 * t;
  double pos = (2 * t3 - 3 * t2 + 1) * p0 + (t3 - 2 * t2 + t) * m0 + (3 * t2 - 2 * t3) * p1;
  double vel = ((3 * t2 - 4 * t + 1) * m0 + (6 * t2 - 6 * t) * p0 + (6 * t - 6 * t2) * p1) / 0.34;
  if (t >= 1.0) return {p1, 0.0};
  return {pos, vel};
}

CaptureSize CaptureTargetSize(int cw, int ch) {
  if (ch > cw && ch > 768) return {static_cast<int>(static_cast<double>(cw) * 768 / ch + 0.5), 768};
  if (cw >= ch && cw > 768) return {768, static_cast<int>(static_cast<double>(ch) * 768 / cw + 0.5)};
  return {cw, ch};
}

int CaptureCrop(int w, int h, int c) {
  if (c < 0 || w - 2LL * c < 1 || h - 2LL * c < 1) return 0;
  return c;
}

bool IsBlankCapture(const uint32_t* pixels, size_t count) {
  for (size_t i = 0; i < count; i += 7) {
    // The mask drops the alpha byte, so black counts as blank at any alpha. A count of 0 is blank
    // too.
    if ((pixels[i] & 0x00FFFFFF) != 0) return false;
  }
  return true;
}

namespace {

std::wstring Lower(const std::wstring& s) {
  std::wstring out(s);
  for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return out;
}

bool IsDash(wchar_t c) { return c == L'-' || c == 0x2013 || c == 0x2014; }

std::wstring TrimBlanks(const std::wstring& s) {
  size_t a = s.find_first_not_of(L' ');
  if (a == std::wstring::npos) return std::wstring();
  size_t b = s.find_last_not_of(L' ');
  return s.substr(a, b - a + 1);
}

}  // namespace

bool LooseNameMatch(const std::wstring& a, const std::wstring& b) {
  if (a.empty() || b.empty()) return false;
  std::wstring la = Lower(a), lb = Lower(b);
  return la == lb || la.find(lb) != std::wstring::npos || lb.find(la) != std::wstring::npos;
}

std::vector<size_t> FindTitleSeparators(const std::wstring& title) {
  std::vector<size_t> out;
  for (size_t i = 0; i + 2 < title.size(); ++i) {
    if (title[i] == L' ' && IsDash(title[i + 1]) && title[i + 2] == L' ') out.push_back(i);
  }
  return out;
}

std::wstring ExeBaseName(const std::wstring& imagePath) {
  size_t slash = imagePath.find_last_of(L'\\');
  std::wstring name = slash == std::wstring::npos ? imagePath : imagePath.substr(slash + 1);
  size_t dot = name.find_last_of(L'.');
  if (dot != std::wstring::npos) name.resize(dot);
  return name;
}

std::wstring CaptionFromTitle(const std::wstring& title, const std::wstring& description, const std::wstring& exeBase) {
  std::vector<size_t> seps = FindTitleSeparators(title);
  // Walks from the last separator to the first; testing k before the decrement keeps the unsigned
  // index from wrapping. "Report - Draft - Editor" with description "Editor" matches at position
  // 14 and becomes "Report - Draft".
  for (size_t k = seps.size(); k-- > 0;) {
    size_t at = seps[k];
    if (at == 0) continue;
    size_t end = k + 1 < seps.size() ? seps[k + 1] : title.size();
    // Separators can share a blank: in "a - - b" they sit at 1 and 3, so the first segment would
    // start at 4, behind its end. The length is then 0 and the segment is skipped.
    std::wstring segment = TrimBlanks(title.substr(at + 3, end > at + 3 ? end - at - 3 : 0));
    if (segment.empty()) continue;
    if (LooseNameMatch(segment, description) || LooseNameMatch(segment, exeBase)) return title.substr(0, at);
  }
  return title;
}
