// The facet-chip band of the open drawer; at rest it is copied back from its last drawing while it shows
// the same chips over the same pixels.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Drawer/core/drawer_state.h"
#include "Drawer/core/visible_items.h"
#include "Drawer/window/hit_records.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/painter_parts.h"
#include "Drawer/window/panel_body.h"
#include "Drawer/window/panel_body_model.h"
#include "Drawer/window/panel_layout_state.h"
#include "Drawer/window/text_cache.h"
#include "Drawer/window/ui_fonts.h"
#include "common/ui_strings.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

float PxF(const PanelLayout& l, int v) { return static_cast<float>(Px(l.m, v)); }

// The drawn look of one chip, compared by value; anything new that changes its pixels must be a
// field here, or a stale drawing is copied back.
struct ChipFace {
  std::wstring text;
  int32_t code = 0;
  float x = 0, w = 0, underline = 0;
  bool selected = false;
  bool operator==(const ChipFace&) const = default;
};
// What the band's pixels depend on: it is drawn from this alone.
struct BandFace {
  int dpi = 0;
  // Compared as a pointer only, so the kept band has to be cleared when the fonts are replaced.
  GpFont* font = nullptr;
  double drawer = 0;
  int alpha = 0;
  uint32_t accent = 0;
  float y = 0, h = 0;
  bool compressed = false;
  FacetKind kind = 0;
  std::vector<ChipFace> chips;
  bool operator==(const BandFace&) const = default;
};

// Carried through the painter's void pointer; both targets must live until the drawing call
// returns.
struct BandContext {
  const PanelLayout* l;
  const BandFace* face;
};

void DrawBand(DrawSurface& surface, const void* context) {
  const PanelLayout& l = *static_cast<const BandContext*>(context)->l;
  const BandFace& f = *static_cast<const BandContext*>(context)->face;
  for (const ChipFace& chip : f.chips) {
    uint32_t color = chip.selected ? BlendColor(f.accent, 0, 10) : 0x877D78;
    RectF r(chip.x, f.y, chip.w, f.h);
    if (f.compressed && f.kind == 1) {
      // Undoes the key + 1 of the code: 0x103 gives category 2, while "All" has no category and
      // passes -1. Other's low byte is not a key, so it is replaced next.
      int category = chip.code == 0 ? -1 : (chip.code & 0xFF) - 1;
      if ((chip.code & 0xFF) == kOtherChipKey) category = kCategoryOther;
      DrawCategoryGlyph(surface, category, r, color, f.alpha);
    } else {
      DrawTextCached(surface, chip.text, f.font, color, f.alpha, r, StringAlignmentCenter,
                     f.compressed ? StringTrimmingEllipsisCharacter : StringTrimmingEllipsisWord);
    }
    if (chip.selected) {
      float u = chip.underline;
      // The line is centred under the chip, 17 px below its top.
      FillRoundRect(surface, RectF(chip.x + (chip.w - u) / 2, f.y + PxF(l, 17), u, PxF(l, 2)), PxF(l, 1),
                    ToArgb(f.accent, Fade(220, f.drawer)));
    }
  }
}

struct KeptBand {
  BandFace face;
  LayerReplay replay;
};
KeptBand keptBand;

}  // namespace

// An empty face has dpi 0 and so equals no real one, which makes the next resting paint draw
// afresh.
void ClearKeptChips() { keptBand = KeptBand(); }

// The two fixed texts are localized once, here, while width and label look up the font and the
// label at each call.
void SetChipBandTexts() {
  ChipBandTexts.width = [](const std::wstring& t) { return MeasureTextWidth(t, UiFonts.Regular11); };
  ChipBandTexts.label = [](FacetKind kind, int32_t key) { return FacetLabel(kind, key); };
  ChipBandTexts.all = Localize(L"全部");
  ChipBandTexts.other = Localize(L"其他");
}

void PaintChipBand(DrawSurface& surface, const PanelLayout& l, const BodyFrame& b) {
  if (l.browseMode) {
    // Chips of an earlier paint must not stay clickable while a folder is browsed.
    FacetChips.clear();
    return;
  }
  float x0 = PxF(l, 16) - b.s;
  const ChipBand& band = CurrentChipBand(l);
  FacetChips.clear();
  if (band.kind == 0) return;
  FacetSet = band.facetSet;
  FacetKindShown = band.kind;
  // The next layout can read this back as the previous class while Other is selected.
  MediaClassShown = band.mediaClass;
  double d = b.drawer;
  bool queried = !QueryText.empty();
  BandFace face;
  face.dpi = l.m.Dpi;
  face.font = UiFonts.Regular11;
  face.drawer = d;
  // A typed query dims the chips to 45%: 235 becomes 105 with the drawer fully open.
  face.alpha = queried ? static_cast<int>(235 * d * 0.45) : Fade(235, d);
  face.accent = b.accent;
  face.y = b.top + static_cast<float>(ChipBandTop(l) - l.bodyTop) + PxF(l, 3);
  face.h = PxF(l, 20);
  face.compressed = band.compressed;
  face.kind = band.kind;
  float x = x0;
  for (size_t i = 0; i < band.runs.size(); ++i) {
    const ChipRun& run = band.runs[i];
    ChipFace chip;
    chip.text = run.text;
    chip.code = run.code;
    chip.x = x;
    chip.w = band.widths[i];
    // No chip looks selected while a query is typed, though QuickFilter itself is left alone.
    chip.selected = run.code == QuickFilter && !queried;
    if (chip.selected) chip.underline = band.compressed ? PxF(l, 10) : 0.55f * run.width;
    face.chips.push_back(chip);
    FacetChip hit;
    // Adding the slide back puts the hit area at the chip's resting place, whatever the current
    // offset.
    hit.x = x + b.s;
    hit.width = chip.w;
    hit.code = run.code;
    FacetChips.push_back(hit);
    x += chip.w + band.gap;
  }
  BandContext c{&l, &face};
  // While the drawer moves the face changes with each step, so keeping a drawing would gain
  // nothing.
  if (!KeepBodyBands || d < 1) {
    DrawBand(surface, &c);
    return;
  }
  // The chips' anti-aliasing stays within two pixels of their boxes.
  int top = static_cast<int>(std::floor(face.y)) - 2, bottom = static_cast<int>(std::ceil(face.y + face.h)) + 2;
  // Compared before the move below, which empties face; the context is then pointed at the kept
  // copy, since that is what DrawBand must read.
  bool same = keptBand.face == face;
  if (!same) keptBand.face = std::move(face);
  c.face = &keptBand.face;
  DrawReplayedPart(surface, 0, top, static_cast<int>(b.right), bottom, same, &keptBand.replay, DrawBand, &c);
}
