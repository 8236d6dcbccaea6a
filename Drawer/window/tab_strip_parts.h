// The strip's drawing steps, shared by the painter and the kept strip layers.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Drawer/window/drawing_kit.h"
#include "Drawer/window/panel_layout.h"
#include "Drawer/window/strip_geometry.h"

struct TabBox {
  float x, y, w, h;
};
// Where tab i is drawn, moved right by `slide` and lifted while hovered.
TabBox TabBoxOf(const PanelLayout& l, int i, float slide);
// A tab's steps in drawing order (eased `strip`): under it the glow of the current tab or the soft
// shadow of any other, its face and outline, its name and its count badge.
void PaintTabUnder(DrawSurface& surface, const PanelLayout& l, const TabBox& b, uint32_t accent, bool current,
                   double strip);
void PaintTabFace(DrawSurface& surface, const PanelLayout& l, const TabBox& b, uint32_t accent, bool current,
                  bool hovered, double strip, uint32_t base, uint32_t dark);
uint32_t TabTextColor(uint32_t accent, bool current);
// The fewest code units a cut of tab i's name keeps to read unlike every other tab's name.
size_t TabLeastCut(int i);
// The name and badge of a tab with `count` items in box b (strip_geometry.h), laid out once per paint
// of a tab and passed to what draws them; a cut keeps at least `least` code units.
TabLabels TabLabelsOf(DrawSurface& surface, const PanelLayout& l, const TabBox& b, const std::wstring& name,
                      size_t least, size_t count);
void PaintTabName(DrawSurface& surface, const TabBox& b, const TabLabels& labels, uint32_t color, int alpha);
// Whether tab i's name shows cut on the strip as it is now (measured outside a paint).
bool TabNameCut(int i);
void PaintTabBadge(DrawSurface& surface, const PanelLayout& l, const TabBox& b, size_t count, uint32_t color,
                   bool current, double strip);
// Tab i, moved right by `slide` and faded by `strip` (eased values); `base` and `dark` are the
// ends of its gradient before the accent.
void PaintTab(DrawSurface& surface, const PanelLayout& l, int i, float slide, double strip, double drawer,
              uint32_t base, uint32_t dark);
// The "+" below the last tab, and the box it is drawn in.
TabBox AddButtonBox(const PanelLayout& l, float slide);
void PaintAddButton(DrawSurface& surface, const PanelLayout& l, float slide, double strip);
// Every tab, the drop marker while a tab is dragged, and the "+".
void DrawStrip(DrawSurface& surface, const PanelLayout& l, double strip, double drawer);

// The strip while it slides and fades (strip < 1), composed on the frame's own pixels: false, with
// nothing drawn, when it cannot be (a tab being dragged, no pixels, a failing GDI+ call).
bool ComposeMovingStrip(DrawSurface& surface, const PanelLayout& l, double strip, double drawer);
// Off: the moving strip is drawn through GDI+ alone.
extern bool ComposeStripInMotion;
// Frees what is kept for the moving strip: names, their shifts and the parts of its frames.
void ClearMovingStripCache();

// The entry KeepEntry would replace next (the one used longest ago), or null while there is room.
template <typename Entry>
Entry* NextToReplace(std::vector<Entry>& kept, size_t limit) {
  if (kept.size() < limit) return nullptr;
  return &*std::min_element(kept.begin(), kept.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
}
// Keeps `fresh`, in place of the entry used longest ago once `limit` are kept; entries never move
// while there is room, so pointers taken in one frame stay good.
template <typename Entry>
Entry* KeepEntry(std::vector<Entry>& kept, size_t limit, Entry&& fresh) {
  if (kept.size() < limit) {
    kept.reserve(limit);
    kept.push_back(std::move(fresh));
    return &kept.back();
  }
  Entry& oldest = *NextToReplace(kept, limit);
  oldest = std::move(fresh);
  return &oldest;
}

// Parts kept by what they are drawn from, at most `limit`; the one used longest ago goes first.
template <typename Key, typename Part>
struct KeptPart {
  Key key;
  Part part;
  uint64_t used = 0;
};
template <typename Key, typename Part>
struct PartSet {
  size_t limit;
  std::vector<KeptPart<Key, Part>> kept;
  uint64_t use = 0;
};

// The part kept for `key`, else the one `draw` makes, kept in place of the one used longest ago;
// null when drawing fails.
template <typename Key, typename Part, typename Draw>
Part* KeptOrDrawn(PartSet<Key, Part>& set, const Key& key, Draw draw) {
  for (KeptPart<Key, Part>& e : set.kept) {
    if (e.key == key) {
      e.used = ++set.use;
      return &e.part;
    }
  }
  KeptPart<Key, Part> fresh;
  if (!draw(&fresh.part)) return nullptr;
  fresh.key = key;
  fresh.used = ++set.use;
  return &KeepEntry(set.kept, set.limit, std::move(fresh))->part;
}
