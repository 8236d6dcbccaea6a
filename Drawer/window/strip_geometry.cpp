/*
 * Computes the text and geometry of the tab strip without drawing anything or keeping state. Text
 * widths come from callbacks, so the trimming works with any font: LayOutTabLabels tries fonts and
 * rooms through FitTabName, which relies on TrimWithEllipsis and its binary search. The rest
 * formats counts, places the edge handle, and builds the rectangles that take pointer input and
 * the outline of a tab.
 */
#include "Drawer/window/strip_geometry.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <vector>

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == 0x3000; }
bool IsTrail(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The last of the ascending cuts whose prefix, with "…", fits in room; -1 when none does. Widths grow
// with the prefix, so a binary search finds it.
int LastFittingCut(const std::wstring& text, const std::vector<size_t>& cuts, float room,
                   const std::function<float(const std::wstring&)>& measure) {
  // With cuts 3, 7 and 12 of which the first two fit, mid 1 fits and is kept, mid 2 fails, and the
  // result is index 1.
  int lo = 0, hi = static_cast<int>(cuts.size()) - 1, best = -1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    if (measure(text.substr(0, cuts[static_cast<size_t>(mid)]) + L"\u2026") <= room) {
      best = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return best;
}

}  // namespace

// A cut at a word's end is preferred even when a cut inside the next word would keep more text.
// When not even one character fits, the bare "…" is returned whatever its width.
std::wstring TrimWithEllipsis(const std::wstring& text, float room,
                              const std::function<float(const std::wstring&)>& measure) {
  if (text.empty() || measure(text) <= room) return text;
  std::vector<size_t> words, chars;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] < 0xDC00 || text[i] > 0xDFFF) chars.push_back(i);  // never between a surrogate pair
    // Only the first blank of a run is a cut, so no blank stands before the "…": "My  old files"
    // can be cut at 2 and 7.
    if (IsBlank(text[i]) && !IsBlank(text[i - 1])) words.push_back(i);
  }
  int w = LastFittingCut(text, words, room, measure);
  if (w >= 0) return text.substr(0, words[static_cast<size_t>(w)]) + L"\u2026";
  int c = LastFittingCut(text, chars, room, measure);
  if (c >= 0) return text.substr(0, chars[static_cast<size_t>(c)]) + L"\u2026";
  return L"\u2026";
}

// For each name, how many code units must stay so that it differs from the others. "Documents" and
// "Downloads" share two, so both need 3.
std::vector<size_t> DistinctPrefixLengths(const std::vector<std::wstring>& names) {
  std::vector<size_t> out(names.size(), 0);
  for (size_t i = 0; i < names.size(); ++i) {
    const std::wstring& a = names[i];
    size_t need = a.empty() ? 0 : 1;
    for (size_t j = 0; j < names.size(); ++j) {
      if (j == i) continue;
      const std::wstring& b = names[j];
      if (b == a) continue;  // no cut tells a name from its twin
      size_t k = 0;
      while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
      need = std::max(need, k + 1);
    }
    // A name that begins another one can't be told apart by a cut: "Doc" beside "Docs" would need
    // 4 and is capped at 3, its whole length.
    need = std::min(need, a.size());
    while (need < a.size() && IsTrail(a[need])) ++need;
    out[i] = need;
  }
  return out;
}

namespace {

// The name whole, or cut with "…" keeping at least `least` code units, in `room`; empty when neither fits.
std::wstring FitTabName(const std::wstring& name, size_t least, float room, const TextMeasure& measure) {
  if (measure(name) <= room) return name;
  // If the whole name is needed to tell it apart, no cut will do.
  if (least >= name.size()) return std::wstring();
  std::wstring cut = TrimWithEllipsis(name, room, measure);
  // The extra one is the "…" itself. With least 5, "My Documents" trimmed to "My…" is too short,
  // so "My Do…" is tried next.
  if (cut.size() >= least + 1) return cut;
  cut = name.substr(0, std::max<size_t>(least, 1)) + L"\u2026";
  return measure(cut) <= room ? cut : std::wstring();
}

}  // namespace

TabLabels LayOutTabLabels(const PanelMetricsRecord& m, float h, const std::wstring& name, size_t least, bool counted,
                          const TextMeasure& measure, const TextMeasure& measureSmall) {
  TabLabels out;
  // The room runs along h: a badge takes 22 px of it, while without one 5 px stay free at each
  // end.
  const float badgeRoom = h - static_cast<float>(Px(m, 22));
  const float plainRoom = h - 2 * static_cast<float>(Px(m, 5));
  if (least < 1 && !name.empty()) least = 1;
  while (least < name.size() && IsTrail(name[least])) ++least;
  auto place = [&](bool badge) {
    out.badge = badge;
    out.room = badge ? badgeRoom : plainRoom;
    out.centre = badge ? badgeRoom / 2 : h / 2 - static_cast<float>(Px(m, 5));
    out.cut = out.name != name;
  };
  if (name.empty()) {
    place(counted && badgeRoom > 0);
    return out;
  }
  // The smaller font is tried before the badge is given up: badge with normal font, badge with
  // small font, then the same two without the badge.
  for (bool badge : {true, false}) {
    if (badge && (!counted || badgeRoom <= 0)) continue;
    float room = badge ? badgeRoom : plainRoom;
    for (bool small : {false, true}) {
      std::wstring shown = FitTabName(name, least, room, small ? measureSmall : measure);
      if (!shown.empty()) {
        out.name = shown;
        out.small = small;
        place(badge);
        return out;
      }
    }
  }
  // Nothing fits: the shortest cut that reads unlike the others, drawn whole in the smaller font.
  out.name = least >= name.size() ? name : name.substr(0, least) + L"\u2026";
  out.small = true;
  place(false);
  // The room may grow beyond the tab's own here, so that the text isn't cut a second time.
  out.room = std::max(out.room, measureSmall(out.name));
  return out;
}

// Each limit lies where rounding would reach the next form: 99949 gives "99.9k" and 99950 gives
// "100k", 999499 gives "999k" and 999500 gives "1.0M".
std::wstring FormatCountBadge(uint32_t n) {
  wchar_t text[32] = {};
  if (n < 1000) {
    swprintf(text, 32, L"%u", n);
  } else if (n < 99950) {
    // Tenths of a thousand, rounded: 1250 gives 13 and "1.3k", while 1000 gives 10 and drops the
    // zero to read "1k".
    uint32_t t = (n + 50) / 100;
    if (t % 10 != 0)
      swprintf(text, 32, L"%u.%uk", t / 10, t % 10);
    else
      swprintf(text, 32, L"%uk", (n + 500) / 1000);
  } else if (n < 999500) {
    swprintf(text, 32, L"%uk", (n + 500) / 1000);
  } else if (n < 9950000) {
    uint32_t whole = static_cast<uint32_t>((static_cast<uint64_t>(n) + 50000) / 1000000);
    uint32_t tenth = static_cast<uint32_t>(((static_cast<uint64_t>(n) + 50000) / 100000) % 10);
    swprintf(text, 32, L"%u.%uM", whole, tenth);
  } else {
    // The sum is taken in 64 bits because counts near the top of uint32_t would wrap when the
    // rounding half is added.
    swprintf(text, 32, L"%uM", static_cast<uint32_t>((static_cast<uint64_t>(n) + 500000) / 1000000));
  }
  return text;
}

// Follows the middle of the tab strip but stays 64 px from either end; a window too short for both
// margins gets its own middle.
int EdgeHandleCentre(const PanelMetricsRecord& m, int H, int n) {
  int centre = TabStripTop(m, H, n) + TabStripHeight(m, n) / 2;
  int lo = Px(m, 64), hi = H - Px(m, 64);
  if (hi < lo) return H / 2;
  return std::min(std::max(centre, lo), hi);
}

std::vector<LayoutRect> InputCatcherRects(const PanelLayout& l, double strip, double drawer, double panelTop,
                                          double panelHeight) {
  std::vector<LayoutRect> out;
  const PanelMetricsRecord& m = l.m;
  if (strip > 0.01) {
    LayoutRect r;
    r.left = l.W - m.StripWidth - Px(m, 6);
    r.top = TabStripTop(m, l.H, l.tabCount) - Px(m, 10);
    r.right = l.W;
    // The top already lies 10 px above the strip, so adding 20 leaves 10 px below it as well.
    r.bottom = r.top + TabStripHeight(m, l.tabCount) + Px(m, 20);
    out.push_back(r);
  } else {
    // The hidden strip answers at the screen edge: from the handle's left to the last column, over
    // the strip's height and the handle's, so a move that skips the handle still reveals it.
    int stripTop = TabStripTop(m, l.H, l.tabCount);
    int centre = EdgeHandleCentre(m, l.H, l.tabCount);
    LayoutRect r;
    r.left = l.W - Px(m, 15);
    r.right = l.W;
    r.top = std::max(0, std::min(stripTop - Px(m, 10), centre - Px(m, 52)));
    r.bottom = std::min(l.H, std::max(stripTop + TabStripHeight(m, l.tabCount) + Px(m, 10), centre + Px(m, 52)));
    if (r.top < r.bottom && r.left < r.right) out.push_back(r);
  }
  if (drawer > 0.01 && l.currentTab >= 0 && l.currentTab < l.tabCount) {
    int top = l.bodyTop, h = l.bodyHeight;
    // Beyond a reveal of 0.02 the rectangle follows the animated panel instead of the layout's
    // body; adding 0.5 rounds to the nearest pixel.
    if (l.drawerReveal > 0.02) {
      top = static_cast<int>(panelTop + 0.5);
      h = static_cast<int>(panelHeight + 0.5);
    }
    LayoutRect r;
    r.left = -Px(m, 10);
    r.top = top - Px(m, 10);
    // Starting from -10, the added 20 px put the right edge 10 px past the drawer's, over the
    // strip.
    r.right = r.left + l.W - m.StripWidth + Px(m, 20);
    r.bottom = r.top + h + Px(m, 20);
    out.push_back(r);
  }
  return out;
}

// A closed outline from the top left, clockwise on screen. The left corners are rounded inward by
// rl; the right ones flare outward, reaching rr above y and below y + h at the right edge.
std::vector<ShapeSegment> TabShapeSegments(float x, float y, float w, float h, float rl, float rr) {
  rl = std::min(rl, w / 2);
  if (rl < 0) rl = 0;
  if (rr < 0) rr = 0;
  // Control points at about 0.55 of the radius make a cubic curve come close to a quarter circle.
  const float k = 0.55f;
  std::vector<ShapeSegment> s;
  auto line = [&](float x0, float y0, float x1, float y1) {
    ShapeSegment seg;
    seg.p[0] = {x0, y0};
    seg.p[1] = {x1, y1};
    s.push_back(seg);
  };
  auto curve = [&](ShapePoint a, ShapePoint b, ShapePoint c, ShapePoint d) {
    ShapeSegment seg;
    seg.curve = true;
    seg.p[0] = a;
    seg.p[1] = b;
    seg.p[2] = c;
    seg.p[3] = d;
    s.push_back(seg);
  };
  float r = x + w, b = y + h;
  // Each segment starts where the one before it ended. A radius of zero skips the curve, and the
  // two lines then meet in the corner.
  line(x + rl, y, r - rr, y);
  if (rr > 0) curve({r - rr, y}, {r - rr + k * rr, y}, {r, y - rr + k * rr}, {r, y - rr});
  line(r, y - rr, r, b + rr);
  if (rr > 0) curve({r, b + rr}, {r, b + rr - k * rr}, {r - rr + k * rr, b}, {r - rr, b});
  line(r - rr, b, x + rl, b);
  if (rl > 0) curve({x + rl, b}, {x + rl - k * rl, b}, {x, b - rl + k * rl}, {x, b - rl});
  line(x, b - rl, x, y + rl);
  if (rl > 0) curve({x, y + rl}, {x, y + rl - k * rl}, {x + rl - k * rl, y}, {x + rl, y});
  return s;
}
