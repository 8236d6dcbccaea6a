// The preview card's arithmetic and the caption rule, free of windows: card geometry, the edge
// clamps, the grow-in and glide steps, capture scaling and blank detection, title shortening.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tabsbar/tab_layout.h"

// (innerWidth × h / w + 0.5) truncated; -1 when the size is not positive.
int ContentHeightFor(int innerWidth, int w, int h);
// min(maxContent, max(minContent, content)) + strip + 2 × border.
int CardHeight(int contentHeight, int minContent, int maxContent, int strip, int border);
// Keeps a card of `size` px 4 px inside [low, high): first against the low edge, then the high one.
int ClampCardX(int x, int width, int workLeft, int workRight);
int ClampCardY(int y, int height, int monitorTop, int monitorBottom);
// The caption tip's span: no wider than the work area less 4 px at each side, then kept inside as a card.
struct TipSpan {
  int x, width;
};
TipSpan ClampTipSpan(int x, int width, int workLeft, int workRight);

// Grow-in step n (1..9) over the final rectangle: the card's rectangle and its layered alpha.
struct GrowFrame {
  TabRect rect;
  int alpha;
};
GrowFrame GrowInFrame(const TabRect& target, int n);

// One axis of the glide at t in 0..1 (elapsed / 340 ms) from p0 with start speed v0 (px/s) to p1.
struct GlideAxis {
  double pos;
  double vel;
};
GlideAxis GlideAxisAt(double p0, double p1, double v0, double t);

struct CaptureSize {
  int w, h;
};
// The longer side scaled down to 768 px (rounded), the other in proportion; smaller sizes stay.
CaptureSize CaptureTargetSize(int cw, int ch);
// The crop of c px from every side, unless that leaves less than 1 px (then 0).
int CaptureCrop(int w, int h, int c);
// Every sampled pixel (the first, then every seventh) has B = G = R = 0 (32-bpp BGRA).
bool IsBlankCapture(const uint32_t* pixels, size_t count);

// Both non-empty and, lower-cased with towlower, equal or one containing the other.
bool LooseNameMatch(const std::wstring& a, const std::wstring& b);
// Positions of " - ", " – " and " — " (the blank before the dash).
std::vector<size_t> FindTitleSeparators(const std::wstring& title);
// The exe base name of an image path: behind the last backslash, cut at the last dot.
std::wstring ExeBaseName(const std::wstring& imagePath);
// The caption of a title: the text before the last separator whose segment names the application.
std::wstring CaptionFromTitle(const std::wstring& title, const std::wstring& description, const std::wstring& exeBase);
