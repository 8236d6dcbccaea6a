// The drawer body's shell: its soft shadow, glassy fill, sheens, outlines and accent bar. At rest it is
// kept as drawn; while the body slides and fades it is composed from parts kept at full alpha.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "Drawer/core/drawer_state.h"
#include "Drawer/core/panel_animation.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/panel_body.h"
#include "Drawer/window/panel_body_inputs.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

bool ComposeShellInMotion = true;

namespace {

float PxF(const PanelLayout& l, int v) { return static_cast<float>(Px(l.m, v)); }

void Gradient(DrawSurface& surface, GpPath* path, PointF a, PointF b, uint32_t argbA, uint32_t argbB) {
  GpLineGradient* brush = nullptr;
  GpStatus status = GdipCreateLineBrush(&a, &b, argbA, argbB, WrapModeTileFlipXY, &brush);
  if (status == Ok) status = GdipFillPath(surface.graphics, brush, path);
  RecordStatus(surface, status);
  if (brush) GdipDeleteBrush(brush);
}

// The shell's parts in drawing order; the accent bar comes last.
enum ShellPart { kShadow, kFill, kSheen, kDiagonal, kOutlineDark, kOutlineLight, kOutlineDrag, kAccentBar, kParts };

// The diagonal sheen's ends and its alpha at the top end, at full drawer.
struct DiagonalSheen {
  PointF from, to;
  int alpha;
};
DiagonalSheen DiagonalOf(const BodyFrame& b) {
  return {PointF(-b.s, b.top + b.h), PointF(0.8f * (b.right + b.s) - b.s, b.top), b.strong ? 26 : 12};
}

// `sheen` overrides the diagonal sheen's ends (a narrow drawing of the shell keeps the wide one's).
void DrawShellPart(DrawSurface& surface, const PanelLayout& l, const BodyFrame& b, int part,
                   const DiagonalSheen* sheen = nullptr) {
  double d = b.drawer;
  RectF rect(-b.s, b.top, b.right + b.s, b.h);
  if (part == kShadow) {
    FillSoftShadow(surface, rect, PxF(l, 6), b.strong ? 44 : 34);
    return;
  }
  if (part == kAccentBar) {
    FillRoundRect(surface, RectF(b.right - PxF(l, 7), b.top + PxF(l, 14), PxF(l, 3), b.h - PxF(l, 28)), PxF(l, 1),
                  ToArgb(b.accent, Fade(235, d)));
    return;
  }
  if (part == kOutlineDrag && !FilesDraggedOver) return;
  GpPath* path = nullptr;
  if (GdipCreatePath(FillModeAlternate, &path) != Ok) return;
  RecordStatus(surface, AddArcRoundRect(path, rect, PxF(l, 6)));
  switch (part) {
    case kFill:
      Gradient(surface, path, PointF(-b.s, b.top), PointF(-b.s, b.top + b.h),
               ToArgb(BlendColor(0xFFFDFD, WallpaperTint, 54), Fade(b.strong ? 238 : 214, d)),
               ToArgb(BlendColor(0xF6EEEC, WallpaperTint, 70), Fade(b.strong ? 238 : 214, d)));
      break;
    case kSheen:
      Gradient(surface, path, PointF(-b.s, b.top), PointF(-b.s, b.top + 0.7f * b.h),
               ToArgb(0xFFFFFF, Fade(b.strong ? 64 : 22, d)), ToArgb(0xFFFFFF, 0));
      break;
    case kDiagonal: {
      DiagonalSheen own = sheen ? *sheen : DiagonalOf(b);
      Gradient(surface, path, own.from, own.to, ToArgb(0xFFFFFF, 0), ToArgb(0xFFFFFF, Fade(own.alpha, d)));
      break;
    }
    case kOutlineDark:
      DrawPathArgb(surface, path, ToArgb(0, Fade(20, d)), 1);
      break;
    case kOutlineLight:
      DrawPathArgb(surface, path, ToArgb(0xFFFFFF, Fade(b.strong ? 215 : 150, d)), 1);
      break;
    case kOutlineDrag:
      DrawPathArgb(surface, path, ToArgb(LightenAccent(), Fade(235, d)), 2);
      break;
  }
  GdipDeletePath(path);
}

// What a shell's pixels depend on besides the slide, the fade and the accent.
struct ShellShape {
  int W = 0, dpi = 0;
  float top = 0, h = 0, right = 0;
  uint32_t tint = 0, shadow = 0, light = 0;
  bool strong = false, dragged = false;
  bool operator==(const ShellShape& o) const {
    return W == o.W && dpi == o.dpi && top == o.top && h == o.h && right == o.right && tint == o.tint &&
           shadow == o.shadow && light == o.light && strong == o.strong && dragged == o.dragged;
  }
};

ShellShape ShapeOf(const PanelLayout& l, const BodyFrame& b) {
  ShellShape k;
  k.W = l.W;
  k.dpi = l.m.Dpi;
  k.top = b.top;
  k.h = b.h;
  k.right = b.right;
  k.tint = WallpaperTint;
  k.shadow = ShadowColor();
  k.light = LightenAccent();
  k.strong = b.strong;
  k.dragged = FilesDraggedOver;
  return k;
}

// The shell as last drawn, kept while nothing it depends on changes (the drawer at rest).
struct ShellKey {
  ShellShape shape;
  float s = 0;
  double drawer = 0;
  uint32_t accent = 0;
  bool operator==(const ShellKey& o) const {
    return shape == o.shape && s == o.s && drawer == o.drawer && accent == o.accent;
  }
};
struct ShellEntry {
  ShellKey key;
  PixelLayer layer;
  int x = 0, y = 0;
};
ShellEntry shells[2];  // the pointer over the body and off it
int nextShell = 0;

struct ShellContext {
  const PanelLayout* l;
  const BodyFrame* b;
  int part;     // kParts: the whole shell
  int end = 0;  // above part: parts [part, end)
};

void DrawShellLayer(DrawSurface& layer, const void* context) {
  const ShellContext& c = *static_cast<const ShellContext*>(context);
  if (c.part == kParts) {
    DrawBodyShell(layer, *c.l, *c.b);
  } else {
    for (int part = c.part; part < std::max(c.end, c.part + 1); ++part) DrawShellPart(layer, *c.l, *c.b, part);
  }
}

// The shell in motion: its parts at full alpha for the body slid out all the way (left edge at -slide),
// faded one by one as drawing them at the frame's alpha would. Every part but the diagonal sheen is the
// same in each column between the corners, so each is drawn narrow through GDI+ and its first column
// stands for all the columns up to the right corner; the sheen is drawn by our own loop.
struct MotionShell {
  ShellShape shape;
  PixelLayer parts[kAccentBar];  // narrow: the middle column, then the right corner; no diagonal sheen
  int x = 0, y = 0;  // frame position of the parts' top-left pixel
  int width = 0;     // the width they stand for
  double lastDrawer = 0;  // the last frame's reveal
  std::vector<uint32_t> row;  // scratch
};
MotionShell motion;

bool BuildMotionShell(const PanelLayout& l, const BodyFrame& b, const ShellShape& shape) {
  for (PixelLayer& part : motion.parts) part = PixelLayer();
  motion.shape = ShellShape();
  const int slide = Px(l.m, 22), margin = Px(l.m, 18), cap = Px(l.m, 10);
  const int shapeWidth = static_cast<int>(b.right) + slide, narrowWidth = 2 * cap + 1;
  if (shapeWidth <= narrowWidth) return false;
  BodyFrame narrow = b;
  narrow.drawer = 1;
  narrow.s = static_cast<float>(slide);
  narrow.right = static_cast<float>(narrowWidth - slide);
  // The left corner never shows from here (left of the slide's end GDI+ draws it): the parts start at
  // the middle column.
  const int x = -slide + cap, y = static_cast<int>(std::floor(b.top)) - margin;
  const int h = static_cast<int>(std::ceil(b.h)) + 2 * margin + 1;
  for (int part = kShadow; part < kAccentBar; ++part) {
    if (part == kDiagonal || (part == kOutlineDrag && !FilesDraggedOver)) continue;
    ShellContext c{&l, &narrow, part};
    if (!RenderLayer(x, y, cap + 1 + margin, h, DrawShellLayer, &c, &motion.parts[part])) return false;
  }
  motion.shape = shape;
  motion.x = x;
  motion.y = y;
  motion.width = shapeWidth + margin - cap;
  return true;
}

// One row of a narrow part over frame columns [from, to), faded.
void BlendPartRow(const PixelLayer& part, int line, uint32_t* dst, int from, int to, int alpha) {
  const uint32_t* src = part.pixels.data() + static_cast<size_t>(line) * part.width;
  const int tail = part.width - 1;
  const int middleEnd = motion.x + motion.width - tail;  // frame column where the right corner starts
  const uint32_t middle = src[0];
  int a = std::max(motion.x, from), b = std::min(middleEnd, to);
  if (a < b && (middle >> 24) != 0) {
    uint32_t* d = dst + a;
    const int n = b - a;
    if (std::all_of(d, d + n, [&](uint32_t p) { return p == d[0]; })) {
      uint32_t one = d[0];
      BlendPixels(&middle, &one, 1, alpha);
      std::fill(d, d + n, one);
    } else {
      motion.row.assign(static_cast<size_t>(n), middle);
      BlendPixels(motion.row.data(), d, n, alpha);
    }
  }
  a = std::max(middleEnd, from);
  b = std::min(middleEnd + tail, to);
  if (a < b) BlendPixels(src + 1 + (a - middleEnd), dst + a, b - a, alpha);
}

// The diagonal sheen over the pixels the fill covers in frame columns [from, to) of one row; `level`
// holds the sheen's premultiplied white at each of its 256 steps, at the frame's fade.
void BlendDiagonalRow(int line, int fy, uint32_t* dst, int from, int to, const DiagonalSheen& sheen,
                      const uint32_t* level) {
  const PixelLayer& fill = motion.parts[kFill];
  const uint32_t* src = fill.pixels.data() + static_cast<size_t>(line) * fill.width;
  const int middleEnd = motion.x + motion.width - (fill.width - 1);
  const double dx = sheen.to.X - sheen.from.X, dy = sheen.to.Y - sheen.from.Y, len2 = dx * dx + dy * dy;
  if (len2 <= 0 || from >= to) return;
  motion.row.assign(static_cast<size_t>(to - from), 0);
  // The gradient's position along the row, a step a column.
  const double first = ((from - sheen.from.X) * dx + (fy - sheen.from.Y) * dy) / len2, step = dx / len2;
  for (int fx = from; fx < to; ++fx) {
    int nx = fx < motion.x ? -1 : (fx < middleEnd ? 0 : fx - middleEnd + 1);
    if (nx < 0 || nx >= fill.width || (src[nx] >> 24) == 0) continue;
    auto t = static_cast<float>(first + (fx - from) * step);
    if (t <= -2 || t >= 2) t = std::fmod(t, 2.0f);  // rare: the body's pixels lie within a period or two
    if (t < 0) t = -t;
    if (t > 1) t = 2 - t;
    motion.row[static_cast<size_t>(fx - from)] = level[static_cast<int>(t * 255.0f + 0.5f)];
  }
  BlendPixels(motion.row.data(), dst + from, to - from, 255);
}

struct CornerContext {
  const PanelLayout* l;
  const BodyFrame* b;
  const DiagonalSheen* sheen;
};

void DrawCornerLayer(DrawSurface& layer, const void* context) {
  const CornerContext& c = *static_cast<const CornerContext*>(context);
  for (int part = kShadow; part < kAccentBar; ++part) DrawShellPart(layer, *c.l, *c.b, part, c.sheen);
}

// The frame's shell: left of the corner's end GDI+ draws a narrow shell at the frame's slide and fade
// (fractional slides round its corner differently), right of it the kept parts are faded in.
void ComposeMotionShell(DrawSurface& surface, const PanelLayout& l, const BodyFrame& b) {
  const int cap = Px(l.m, 10);
  const int split = static_cast<int>(std::ceil(cap - b.s));
  int clip[4];
  std::memcpy(clip, surface.clip, sizeof(clip));
  if (split > 0) {
    // Drawn as the kept shell is, into a layer at a whole-pixel origin left of the slide.
    BodyFrame narrow = b;
    narrow.right = static_cast<float>(2 * cap + 1) - b.s;
    DiagonalSheen sheen = DiagonalOf(b);
    const int margin = Px(l.m, 18);
    // Little more than what lies in the frame's clip, as GDI+ pays for the whole layer. Where a path
    // crosses a bitmap's edge GDI+ rounds the pixels along it differently: those columns stay out of view.
    const int x = std::max(static_cast<int>(std::floor(-b.s)) - margin, clip[0] - 16);
    const int y = static_cast<int>(std::floor(b.top)) - margin;
    PixelLayer corner;
    CornerContext c{&l, &narrow, &sheen};
    if (split > x && RenderLayer(x, y, split - x, static_cast<int>(std::ceil(b.h)) + 2 * margin + 1, DrawCornerLayer, &c, &corner)) {
      SetPixelClip(surface, clip[0], clip[1], std::min(clip[2], split), clip[3]);
      BlendLayer(surface, corner, x, y, 255);
    }
  }
  SetPixelClip(surface, clip[0], clip[1], clip[2], clip[3]);
  const int from = std::max(clip[0], split), to = std::min(clip[2], motion.x + motion.width);
  const auto alpha = static_cast<int>(255 * b.drawer);
  const DiagonalSheen sheen = DiagonalOf(b);
  const int sheenAlpha = Fade(sheen.alpha, b.drawer);
  uint32_t level[256];
  for (int pos = 0; pos < 256; ++pos) level[pos] = static_cast<uint32_t>(sheenAlpha * pos / 255) * 0x01010101u;
  const int rows = motion.parts[kFill].height;
  for (int line = 0; line < rows; ++line) {
    int fy = motion.y + line;
    if (fy < clip[1] || fy >= clip[3]) continue;
    uint32_t* dst = surface.bits + static_cast<size_t>(fy) * surface.width;
    for (int part = kShadow; part < kAccentBar; ++part) {
      if (part == kDiagonal) {
        if (sheenAlpha > 0) BlendDiagonalRow(line, fy, dst, from, to, sheen, level);
      } else if (!motion.parts[part].pixels.empty()) {
        BlendPartRow(motion.parts[part], line, dst, from, to, part == kShadow ? 255 : alpha);
      }
    }
  }
}

}  // namespace

void DrawBodyShell(DrawSurface& surface, const PanelLayout& l, const BodyFrame& b) {
  for (int part = kShadow; part < kParts; ++part) DrawShellPart(surface, l, b, part);
}

namespace {

// Parts [kShadow, part) of the shell.
void DrawFirstParts(DrawSurface& layer, const void* context) {
  const ShellContext& c = *static_cast<const ShellContext*>(context);
  for (int part = kShadow; part < c.part; ++part) DrawShellPart(layer, *c.l, *c.b, part);
}

// Columns [0, cap) and the tail of `narrow` kept, column `cap` repeated to make `width` columns.
void Widen(const PixelLayer& narrow, int cap, int width, PixelLayer* out) {
  out->width = width;
  out->height = narrow.height;
  out->pixels.assign(static_cast<size_t>(width) * narrow.height, 0);
  int tail = narrow.width - cap - 1, middle = width - cap - tail;
  for (int y = 0; y < narrow.height; ++y) {
    const uint32_t* src = narrow.pixels.data() + static_cast<size_t>(y) * narrow.width;
    uint32_t* dst = out->pixels.data() + static_cast<size_t>(y) * width;
    std::memcpy(dst, src, static_cast<size_t>(cap) * 4);
    std::fill(dst + cap, dst + cap + middle, src[cap]);
    std::memcpy(dst + cap + middle, src + cap + 1, static_cast<size_t>(tail) * 4);
  }
}

ShellEntry* FindShell(const ShellKey& key) {
  for (ShellEntry& e : shells) {
    if (!e.layer.pixels.empty() && e.key == key) return &e;
  }
  return nullptr;
}

// Whole-pixel origin and size of a kept shell, so the kept pixels are those direct drawing would give.
void PlaceShell(const PanelLayout& l, const BodyFrame& b, int* x, int* y, int* w, int* h) {
  int margin = Px(l.m, 18);
  *x = static_cast<int>(std::floor(-b.s)) - margin;
  *y = static_cast<int>(std::floor(b.top)) - margin;
  *w = static_cast<int>(std::ceil(b.right)) - *x + margin;
  *h = static_cast<int>(std::ceil(b.h)) + 2 * margin + 1;
}

// The diagonal sheen of a resting shell drawn on a thread of its own: the largest step by far, it
// would take a frame's time by itself.
struct DiagonalJob {
  HANDLE thread = nullptr;
  PanelLayout l;  // copies: the frames move on meanwhile
  BodyFrame rest;
  PixelLayer* layer = nullptr;
  int x = 0, y = 0;
  bool ok = false;
  std::atomic<bool> done{false};
};

DWORD WINAPI DrawDiagonalJob(void* parameter) {
  auto* job = static_cast<DiagonalJob*>(parameter);
  ShellContext c{&job->l, &job->rest, kDiagonal};
  job->ok = DrawIntoLayer(job->layer, job->x, job->y, DrawShellLayer, &c);
  job->done.store(true);
  return 0;
}

// The resting shell drawn ahead while the body slides in, a step per frame, into the layer it is
// kept in: the parts land on the pixels drawing them in one go gives.
struct RestAhead {
  ShellKey key;
  PixelLayer thin;   // the parts up to the sheen drawn narrow, until they are widened into `layer`
  PixelLayer layer;
  int x = 0, y = 0, width = 0;
  int next = kParts;  // the part to draw next; kParts when nothing is under way
  DiagonalJob* diagonal = nullptr;  // drawing into `layer`, which nothing else touches meanwhile
};
RestAhead ahead;

// Waits for the diagonal sheen's thread, if one runs; false when its drawing failed.
bool SettleDiagonal() {
  DiagonalJob* job = ahead.diagonal;
  if (!job) return true;
  WaitForSingleObject(job->thread, INFINITE);
  CloseHandle(job->thread);
  bool ok = job->ok;
  delete job;
  ahead.diagonal = nullptr;
  if (ok) ahead.next = kDiagonal + 1;
  return ok;
}

void ForgetAhead() {
  SettleDiagonal();
  ahead = RestAhead();
}

// Starts the diagonal sheen's step on its thread; false when no thread could be made.
bool StartDiagonal(const PanelLayout& l, const BodyFrame& rest) {
  auto* job = new DiagonalJob();
  job->l = l;
  job->rest = rest;
  job->layer = &ahead.layer;
  job->x = ahead.x;
  job->y = ahead.y;
  job->thread = CreateThread(nullptr, 0, DrawDiagonalJob, job, 0, nullptr);
  if (!job->thread) {
    delete job;
    return false;
  }
  ahead.diagonal = job;
  return true;
}

ShellEntry& NewShellEntry() {
  ShellEntry& e = shells[nextShell];
  nextShell = (nextShell + 1) % 2;
  e = ShellEntry();
  return e;
}

// Draws up to `parts` more steps of the resting shell `rest`; true once it is kept. With `aside`, the
// diagonal sheen is drawn on a thread of its own, and a later call takes it once it is done.
bool DrawRestAhead(const PanelLayout& l, const BodyFrame& rest, const ShellKey& key, int parts, bool aside = false) {
  const int margin = Px(l.m, 18), cap = Px(l.m, 10);
  if (ahead.diagonal && ahead.key == key && (!aside || ahead.diagonal->done.load())) {
    if (!SettleDiagonal()) {
      ForgetAhead();
      return false;
    }
  }
  if (ahead.diagonal && ahead.key == key) return false;  // still drawing
  if (ahead.next == kParts || !(ahead.key == key)) {
    int h = 0;
    ForgetAhead();
    PlaceShell(l, rest, &ahead.x, &ahead.y, &ahead.width, &h);
    // The parts up to the sheen are the same in every column between the corners: drawn narrow, widened.
    BodyFrame narrow = rest;
    narrow.right = static_cast<float>(2 * cap + 1) - rest.s;
    ShellContext c{&l, &narrow, kDiagonal};
    if (h < 1 || ahead.width <= 2 * cap + 1 + 2 * margin ||
        !RenderLayer(ahead.x, ahead.y, 2 * cap + 1 + 2 * margin, h, DrawFirstParts, &c, &ahead.thin)) {
      ForgetAhead();
      return false;
    }
    ahead.key = key;
    ahead.next = kDiagonal;
    --parts;  // the narrow parts are a step of their own, and so is their widening (fresh pages)
  }
  if (parts > 0 && !ahead.thin.pixels.empty()) {
    Widen(ahead.thin, margin + cap, ahead.width, &ahead.layer);
    ahead.thin = PixelLayer();
    --parts;
  }
  for (; parts > 0 && ahead.thin.pixels.empty() && ahead.next < kParts; --parts) {
    ShellContext c{&l, &rest, ahead.next};
    const int x0 = ahead.x, y0 = ahead.y, x1 = x0 + ahead.layer.width, y1 = y0 + ahead.layer.height;
    bool ok = true;
    if (ahead.next == kDiagonal && aside && StartDiagonal(l, rest)) {
      return false;
    } else if (ahead.next == kDiagonal) {
      // In one go: GDI+ steps a gradient from the bitmap's edges, so one drawn in bands would land a
      // level off here and there.
      ok = DrawIntoLayer(&ahead.layer, x0, y0, DrawShellLayer, &c);
    } else {
      // Each GDI+ drawing into a layer costs as much as the layer is large, whatever it draws: the
      // outlines and the accent bar, all near the body's edges, are drawn in one step into the bands
      // along them: the rows of the rounded corners above and below, and the columns of the left edge
      // and of the right edge with the accent bar.
      c.end = kParts;
      const int edge = Px(l.m, 8);
      const int top = static_cast<int>(std::floor(rest.top)) + edge;
      // The bands never overlap, however small the body.
      const int bottom = std::max(top, static_cast<int>(std::ceil(rest.top + rest.h)) - edge);
      const int left = static_cast<int>(std::ceil(-rest.s)) + edge;
      const int right = std::max(left, static_cast<int>(std::floor(rest.right)) - Px(l.m, 7) - 2);
      ok = DrawIntoLayerPart(&ahead.layer, x0, y0, x0, y0, x1, top, DrawShellLayer, &c) &&
           DrawIntoLayerPart(&ahead.layer, x0, y0, x0, bottom, x1, y1, DrawShellLayer, &c) &&
           DrawIntoLayerPart(&ahead.layer, x0, y0, x0, top, left, bottom, DrawShellLayer, &c) &&
           DrawIntoLayerPart(&ahead.layer, x0, y0, right, top, x1, bottom, DrawShellLayer, &c);
    }
    if (!ok) {
      ForgetAhead();
      return false;
    }
    ahead.next = ahead.next == kDiagonal ? kDiagonal + 1 : kParts;
  }
  if (ahead.next < kParts) return false;
  ShellEntry& e = NewShellEntry();
  e.key = ahead.key;
  e.layer = std::move(ahead.layer);
  e.x = ahead.x;
  e.y = ahead.y;
  ForgetAhead();
  return true;
}

ShellKey RestKeyOf(const ShellKey& key) {
  ShellKey rest = key;
  rest.s = 0;
  rest.drawer = 1;
  return rest;
}

// A frame of the panel growing or shrinking: a kept resting shell of another height stands in, the
// rows above and below its corners kept and those between them stretched to the frame's height (its
// gradients run along the height, so a row of the new height shows what the row at the same fraction
// of the old one does, within a level or two). Meanwhile the resting shell of the height the panel is
// heading for is drawn ahead, a step per frame from the second frame on.
struct MorphShell {
  ShellKey restKey;  // the resting shell being drawn ahead
  bool started = false;
};
MorphShell morph;

bool SameButHeight(const ShellKey& a, const ShellKey& b) {
  ShellShape x = a.shape, y = b.shape;
  x.top = y.top;
  x.h = y.h;
  return x == y && a.s == b.s && a.drawer == b.drawer && a.accent == b.accent;
}

bool PaintMorphShell(DrawSurface& surface, const PanelLayout& l, const BodyFrame& b, const ShellKey& key) {
  const PanelAnimationRecord& a = PanelAnimation;
  if (a.MorphProgress <= 0 || a.MorphProgress >= 1 || a.DrawerTarget != 1) return false;  // no growth under way
  BodyFrame rest = b;
  rest.top = static_cast<float>(static_cast<int>(a.MorphEndTop));
  rest.h = static_cast<float>(std::max(static_cast<int>(a.MorphEndHeight), 28));
  if (rest.top == b.top && rest.h == b.h) return false;  // there already: drawn as at rest
  const ShellEntry* source = nullptr;
  for (const ShellEntry& e : shells) {
    if (!e.layer.pixels.empty() && SameButHeight(e.key, key) && (!source || e.key.shape.h > source->key.shape.h)) {
      source = &e;
    }
  }
  if (!source) return false;
  int x = 0, y = 0, w = 0, h = 0;
  PlaceShell(l, b, &x, &y, &w, &h);
  const PixelLayer& from = source->layer;
  const int above = Px(l.m, 18) + Px(l.m, 16), below = above + 1;  // rows of the corners, kept as they are
  const int middle = h - above - below, fromMiddle = from.height - above - below;
  if (w != from.width || x != source->x || middle < 1 || fromMiddle < 1) return false;
  const int* clip = surface.clip;
  const int x0 = std::max(x, clip[0]), x1 = std::min(x + w, clip[2]);
  for (int r = std::max(0, clip[1] - y); x0 < x1 && r < h && y + r < clip[3]; ++r) {
    int fr = r < above ? r : (r >= above + middle ? r - h + from.height : above + (r - above) * fromMiddle / middle);
    BlendPixels(from.pixels.data() + static_cast<size_t>(fr) * w + (x0 - x),
                surface.bits + static_cast<size_t>(y + r) * surface.width + x0, x1 - x0, 255);
  }
  ShellKey restKey = key;
  restKey.shape.top = rest.top;
  restKey.shape.h = rest.h;
  if (FindShell(restKey)) return true;
  if (morph.started && morph.restKey == restKey) {
    if (DrawRestAhead(l, rest, restKey, 1)) morph.started = false;
  } else {
    morph.restKey = restKey;
    morph.started = true;
  }
  return true;
}

}  // namespace

void PaintBodyShell(DrawSurface& surface, const PanelLayout& l, const BodyFrame& b) {
  ShellKey key;
  key.shape = ShapeOf(l, b);
  key.s = b.s;
  key.drawer = b.drawer;
  key.accent = b.accent;
  if (b.drawer < 1 && ComposeShellInMotion && surface.bits) {
    bool built = false;
    if (!(motion.shape == key.shape) || motion.parts[kFill].pixels.empty()) {
      if (!BuildMotionShell(l, b, key.shape)) {
        DrawBodyShell(surface, l, b);
        return;
      }
      built = true;
    }
    ComposeMotionShell(surface, l, b);
    DrawShellPart(surface, l, b, kAccentBar);
    // While the drawer opens its resting shell is drawn ahead from the next frame on, a step per frame
    // (the diagonal sheen on a thread of its own), but for the frame the drawer passes half way: the
    // strip then shows its tab as current.
    const bool halfway = motion.lastDrawer <= 0.5 && b.drawer > 0.5;
    motion.lastDrawer = b.drawer;
    ShellKey restKey = RestKeyOf(key);
    if (!built && !halfway && PanelAnimation.DrawerTarget == 1 && !FindShell(restKey)) {
      BodyFrame rest = b;
      rest.s = 0;
      rest.drawer = 1;
      DrawRestAhead(l, rest, restKey, 1, true);
    }
    return;
  }
  ShellEntry* hit = FindShell(key);
  bool resting = b.drawer == 1 && b.s == 0 && surface.bits;
  if (!hit && resting && ComposeShellInMotion && PaintMorphShell(surface, l, b, key)) return;
  // A resting shell of a new height is made the way the one drawn ahead is.
  if (!hit && (resting || (ahead.next < kParts && ahead.key == key)) && DrawRestAhead(l, b, key, kParts)) {
    hit = FindShell(key);
  }
  if (!hit) {
    int x = 0, y = 0, w = 0, h = 0;
    PlaceShell(l, b, &x, &y, &w, &h);
    ShellEntry& e = NewShellEntry();
    ShellContext c{&l, &b, kParts};
    if (!RenderLayer(x, y, w, h, DrawShellLayer, &c, &e.layer)) {
      e = ShellEntry();
      DrawBodyShell(surface, l, b);
      return;
    }
    e.key = key;
    e.x = x;
    e.y = y;
    hit = &e;
  }
  BlendLayer(surface, hit->layer, hit->x, hit->y, 255);
}

void ClearBodyShellCache() {
  for (ShellEntry& e : shells) e = ShellEntry();
  motion = MotionShell();
  ForgetAhead();
  morph = MorphShell();
}
