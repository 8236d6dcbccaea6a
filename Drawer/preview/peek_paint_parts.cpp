/*
 * Draws the pieces of the hover preview through the flat GDI+ API: boxes, header glyphs, small
 * shell icons and a card showing text, a picture or a no-preview notice. PaintKeptPeekCard blends
 * a stored layer or falls back to PaintPeekCard, which clips to the card and picks a painter from
 * PeekState. PeekCardFaceHeight works out the height from the same state, so its margins must stay
 * in step with what the painters lay out. The popup box, the scaled icons and the image card live
 * in file-level variables, reused only while their inputs match; a surface without bits is drawn
 * on directly.
 */
#include "Drawer/preview/peek_paint_parts.h"

#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "Drawer/core/file_types.h"
#include "Drawer/preview/preview_rules.h"
#include "Drawer/window/color_rules.h"
#include "Drawer/window/icon_cache.h"
#include "Drawer/window/panel_body_inputs.h"
#include "Drawer/window/panel_layout_state.h"
#include "Drawer/window/panel_metrics.h"
#include "Drawer/window/ui_fonts.h"
#include "common/ui_strings.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {


GpImage* PeekImage() { return static_cast<GpImage*>(PeekState.image); }

// The part after the last slash of either kind. A path that ends in a slash would give an empty
// name, so the whole path comes back: "D:\" stays "D:\".
std::wstring FileNamePart(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/");
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  return name.empty() ? path : name;
}

// The caller owns the returned path and must delete it. Null means GDI+ could not create one, and
// the callers then draw no shape.
GpPath* RoundPath(const RectF& r, float radius) {
  GpPath* path = nullptr;
  if (GdipCreatePath(FillModeAlternate, &path) != Ok) return nullptr;
  AddArcRoundRect(path, r, radius);
  return path;
}

// The map owns its bitmaps until ClearFileTypeIcons. A null value is a valid entry: the shell gave
// an icon for that key but it could not be converted.
std::map<std::wstring, GpBitmap*>& IconsByKey() {
  static std::map<std::wstring, GpBitmap*> icons;
  return icons;
}

// Draws the icon into a 32-bit DIB and copies the pixels, which keeps soft alpha edges. An icon
// that leaves no alpha goes through GDI+'s own conversion instead. The icon stays the caller's,
// the bitmap becomes the caller's, and null means both ways failed.
GpBitmap* BitmapFromIcon(HICON icon) {
  int side = GetSystemMetrics(SM_CXSMICON);
  if (side <= 0 || side > 256) side = 16;
  BITMAPV5HEADER header = {};
  header.bV5Size = sizeof(header);
  header.bV5Width = side;
  // A negative height makes the DIB top-down, so its rows run in the same order as the GDI+
  // bitmap's and can be copied without flipping.
  header.bV5Height = -side;
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP dib = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  GpBitmap* out = nullptr;
  if (dib && bits) {
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, dib);
    DrawIconEx(dc, 0, 0, icon, side, side, 0, nullptr, DI_NORMAL);
    // The DIB must be out of the DC before it is deleted below; GDI does not delete a selected
    // bitmap.
    SelectObject(dc, old);
    DeleteDC(dc);
    // GDI may batch its drawing; the flush makes sure the icon is in memory before the pixels are
    // read directly.
    GdiFlush();
    const uint32_t* px = static_cast<const uint32_t*>(bits);
    bool alpha = false;
    // An icon with only a mask leaves the top byte of every pixel 0; copied as ARGB it would be
    // invisible. One nonzero alpha is enough to take the copy.
    for (int i = 0; i < side * side && !alpha; ++i) alpha = (px[i] >> 24) != 0;
    if (alpha && GdipCreateBitmapFromScan0(side, side, 0, PixelFormat32bppARGB, nullptr, &out) == Ok && out) {
      // A copy GDI+ owns, so no DIB has to live beside it.
      BitmapData data;
      GpRect all(0, 0, side, side);
      if (GdipBitmapLockBits(out, &all, ImageLockModeWrite, PixelFormat32bppARGB, &data) == Ok) {
        for (int y = 0; y < side; ++y) {
          // Copied row by row because GDI+ chooses its own stride, while the DIB's rows are
          // exactly side * 4 bytes, 64 for a 16-px icon.
          memcpy(static_cast<BYTE*>(data.Scan0) + y * data.Stride, px + y * side, side * 4);
        }
        GdipBitmapUnlockBits(out, &data);
      }
    }
  }
  if (dib) DeleteObject(dib);
  ReleaseDC(nullptr, screen);
  if (!out && GdipCreateBitmapFromHICON(icon, &out) != Ok) out = nullptr;
  return out;
}

}  // namespace

void FillRoundRectArgb(DrawSurface& s, const RectF& r, float radius, uint32_t argb) {
  if (GpPath* path = RoundPath(r, radius)) {
    FillPathArgb(s, path, argb);
    GdipDeletePath(path);
  }
}

void DrawRoundRectArgb(DrawSurface& s, const RectF& r, float radius, uint32_t argb, float width) {
  if (GpPath* path = RoundPath(r, radius)) {
    DrawPathArgb(s, path, argb, width);
    GdipDeletePath(path);
  }
}

namespace {

// The inputs of one rendered box, its layer and the layer's place on the surface. A layer width of
// 0 means nothing is kept.
struct PopupBox {
  RectF r;
  float radius = 0;
  uint32_t fill = 0, outline = 0;
  int x = 0, y = 0;
  PixelLayer layer;
};
PopupBox keptBox;

void DrawPopupBox(DrawSurface& layer, const void* context) {
  const PopupBox& b = *static_cast<const PopupBox*>(context);
  FillRoundRectArgb(layer, b.r, b.radius, b.fill);
  DrawRoundRectArgb(layer, b.r, b.radius, b.outline, 1);
}

// Exact float comparison is enough: a tiny difference merely costs a new render, while a tolerance
// could show a box at the wrong place.
bool SameBox(const PopupBox& b, const RectF& r, float radius, uint32_t fill, uint32_t outline) {
  return b.layer.width > 0 && b.r.X == r.X && b.r.Y == r.Y && b.r.Width == r.Width && b.r.Height == r.Height &&
         b.radius == radius && b.fill == fill && b.outline == outline;
}

}  // namespace

void FillAndOutlineRoundRect(DrawSurface& s, const RectF& r, float radius, uint32_t fill, uint32_t outline) {
  if (!s.bits) {
    FillRoundRectArgb(s, r, radius, fill);
    DrawRoundRectArgb(s, r, radius, outline, 1);
    return;
  }
  if (!SameBox(keptBox, r, radius, fill, outline)) {
    PopupBox fresh;
    fresh.r = r;
    fresh.radius = radius;
    fresh.fill = fill;
    fresh.outline = outline;
    // The pen's half pixel and anti-aliasing reach a pixel beyond the box on every side.
    fresh.x = static_cast<int>(std::floor(r.X)) - 2;
    // For Y 10.5 and height 20 the layer starts at 10 - 2 = 8 and is 31 + 2 - 8 = 25 high, so it
    // covers 8 to 33 around a box from 10.5 to 30.5.
    fresh.y = static_cast<int>(std::floor(r.Y)) - 2;
    int w = static_cast<int>(std::ceil(r.X + r.Width)) + 2 - fresh.x;
    int h = static_cast<int>(std::ceil(r.Y + r.Height)) + 2 - fresh.y;
    if (!RenderLayer(fresh.x, fresh.y, w, h, DrawPopupBox, &fresh, &fresh.layer)) {
      // The old layer is dropped and this frame is drawn directly; the next call finds no match
      // and tries the layer again.
      keptBox = PopupBox();
      FillRoundRectArgb(s, r, radius, fill);
      DrawRoundRectArgb(s, r, radius, outline, 1);
      return;
    }
    // Only one box is kept, so two different boxes drawn in turn would render a layer on every
    // call.
    keptBox = std::move(fresh);
  }
  BlendLayer(s, keptBox.layer, keptBox.x, keptBox.y, 255);
}

// If the brush cannot be created, nothing is drawn and no status reaches the surface.
void FillRectArgb(DrawSurface& s, const RectF& r, uint32_t argb) {
  GpSolidFill* brush = nullptr;
  if (GdipCreateSolidFill(argb, &brush) != Ok) return;
  RecordStatus(s, GdipFillRectangle(s.graphics, brush, r.X, r.Y, r.Width, r.Height));
  GdipDeleteBrush(brush);
}

void FillEllipseArgb(DrawSurface& s, const RectF& r, uint32_t argb) {
  GpSolidFill* brush = nullptr;
  if (GdipCreateSolidFill(argb, &brush) != Ok) return;
  RecordStatus(s, GdipFillEllipse(s.graphics, brush, r.X, r.Y, r.Width, r.Height));
  GdipDeleteBrush(brush);
}

// Coordinates are units of a 24-unit grid around the rectangle's centre, and g is pixels per unit:
// at 96 dpi 18 / 24 = 0.75, which makes the pen about 1.3 px wide. An empty rectangle draws
// nothing, and any glyph other than 0 gives the folder.
void DrawHeaderGlyph(DrawSurface& s, int glyph, const RECT& rect, bool hovered, double f) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  RectF r(static_cast<float>(rect.left), static_cast<float>(rect.top), static_cast<float>(rect.right - rect.left),
          static_cast<float>(rect.bottom - rect.top));
  float g = PeekPxF(18) / 24.0f;
  if (hovered) FillRoundRectArgb(s, r, PeekPxF(4), ToArgb(WallpaperAccent, PeekFade(40, f)));
  uint32_t colour = ToArgb(BlendColor(CurrentDrawerAccent(), WallpaperAccent, 30), PeekFade(155, f));
  float cx = r.X + r.Width / 2, cy = r.Y + r.Height / 2;
  GpPen* pen = nullptr;
  if (GdipCreatePen1(colour, 1.73f * g, UnitPixel, &pen) != Ok) return;
  GdipSetPenLineJoin(pen, LineJoinRound);
  GpPath* path = nullptr;
  if (GdipCreatePath(FillModeAlternate, &path) == Ok) {
    if (glyph == 0) {
      float hx = cx, hy = cy - 3 * g, rad = 7 * g;
      // The arc runs clockwise over the top from the left side to the right; the two curves then
      // go down to the tip at cy + 10g and back up to the arc's start. The circle is a second
      // figure in the same path, stroked with the same pen.
      GdipAddPathArc(path, hx - rad, hy - rad, 2 * rad, 2 * rad, 180, 180);
      GdipAddPathBezier(path, cx + 7 * g, hy, cx + 7 * g, cy + 1.6f * g, cx + 3.6f * g, cy + 5.2f * g, cx, cy + 10 * g);
      GdipAddPathBezier(path, cx, cy + 10 * g, cx - 3.6f * g, cy + 5.2f * g, cx - 7 * g, cy + 1.6f * g, cx - 7 * g, hy);
      GdipClosePathFigure(path);
      GdipStartPathFigure(path);
      GdipAddPathEllipse(path, hx - 4 * g, hy - 4 * g, 8 * g, 8 * g);
      RecordStatus(s, GdipDrawPath(s.graphics, pen, path));
    } else {
      // The folder's points are shrunk by a further 0.82: at 96 dpi k is 0.615, so the 20.5 units
      // of width become about 12.6 px. The outline is stroked, the arrow filled.
      float k = 0.82f * g;
      const float outline[6][2] = {{-10.25f, -9.25f}, {-3.75f, -9.25f}, {4.65f, -6.65f},
                                   {10.25f, -6.65f},  {10.25f, 9.25f},  {-10.25f, 9.25f}};
      const float arrow[7][2] = {{-5.15f, 0}, {1.45f, 0}, {1.45f, -2.1f}, {4.15f, 1.3f},
                                 {1.45f, 4.7f}, {1.45f, 2.6f}, {-5.15f, 2.6f}};
      PointF a[6], b[7];
      for (int i = 0; i < 6; ++i) a[i] = PointF(cx + outline[i][0] * k, cy + outline[i][1] * k);
      for (int i = 0; i < 7; ++i) b[i] = PointF(cx + arrow[i][0] * k, cy + arrow[i][1] * k);
      GdipAddPathPolygon(path, a, 6);
      RecordStatus(s, GdipDrawPath(s.graphics, pen, path));
      GpSolidFill* brush = nullptr;
      if (GdipCreateSolidFill(colour, &brush) == Ok) {
        RecordStatus(s, GdipFillPolygon(s.graphics, brush, b, 7, FillModeAlternate));
        GdipDeleteBrush(brush);
      }
    }
    GdipDeletePath(path);
  }
  GdipDeletePen(pen);
}

// Finds the icon by extension alone: "photo.JPG" has the key ".jpg" and asks the shell about
// "a.jpg". All folders share one entry, as do all names without an extension. The cache owns the
// bitmap, so callers must not dispose it.
GpBitmap* FileTypeIcon(bool folder, const std::wstring& name) {
  std::wstring key = L"<dir>", probe = L"folder";
  if (!folder) {
    size_t dot = FindExtensionDot(name);
    if (dot == std::wstring::npos) {
      key = L"(none)";
      probe = L"file";
    } else {
      key = name.substr(dot);
      // Only ASCII letters are folded; extensions that differ in the case of other letters get
      // separate entries.
      for (wchar_t& c : key) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
      }
      // Bounds the key and the probe name. Longer extensions with the same first 32 characters,
      // dot included, share an icon.
      if (key.size() > 32) key.resize(32);
      probe = L"a" + key;
    }
  }
  auto& icons = IconsByKey();
  auto it = icons.find(key);
  // The lookup comes before the size limit, so extensions already held are still served when the
  // cache is full; only new ones then get null.
  if (it != icons.end()) return it->second;
  if (icons.size() >= 512) return nullptr;  // extensions are many only in odd archives
  SHFILEINFOW info = {};
  // With SHGFI_USEFILEATTRIBUTES the shell answers from the name and attribute alone, so the probe
  // file need not exist. A failure here is not cached, and the next call asks again.
  if (!SHGetFileInfoW(probe.c_str(), folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL, &info, sizeof(info),
                      SHGFI_ICON | SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON) ||
      !info.hIcon) {
    return nullptr;
  }
  GpBitmap* bitmap = BitmapFromIcon(info.hIcon);
  // The shell handed over this icon handle, so it is destroyed once the pixels are copied. The
  // result is stored even when null, which keeps a failed conversion from being repeated at every
  // paint.
  DestroyIcon(info.hIcon);
  icons[key] = bitmap;
  return bitmap;
}

namespace {

// Icons scaled to a size, kept as the pixels GDI+ blends in: per icon (a few extensions) and size.
std::map<std::pair<GpBitmap*, int>, StraightLayer> scaledIcons;

struct IconDraw {
  GpBitmap* icon;
  int size;
};

// Draws at the origin, not at the icon's final place, so one layer serves every position the icon
// is blended at.
void DrawScaledIcon(DrawSurface& s, const void* context) {
  const IconDraw& d = *static_cast<const IconDraw*>(context);
  RecordStatus(s, GdipDrawImageRectI(s.graphics, d.icon, 0, 0, d.size, d.size));
}

}  // namespace

// A null icon or a size below 1 draws nothing, so a FileTypeIcon result can be passed on
// unchecked. The layer has a margin of 2 px on each side: a size of 16 gives 20 × 20 from -2 to
// 18.
void DrawFileTypeIcon(DrawSurface& s, GpBitmap* icon, int x, int y, int size) {
  if (!icon || size < 1) return;
  if (!s.bits) {
    RecordStatus(s, GdipDrawImageRectI(s.graphics, icon, x, y, size, size));
    return;
  }
  // The key holds the bitmap's address, so an entry is valid only as long as that bitmap lives.
  auto key = std::make_pair(icon, size);
  auto it = scaledIcons.find(key);
  if (it == scaledIcons.end()) {
    StraightLayer layer;
    IconDraw d{icon, size};
    // Interpolation spreads a pixel past the box.
    if (!RenderStraightLayer(-2, -2, size + 4, size + 4, DrawScaledIcon, &d, &layer)) {
      // Nothing is stored on failure; the icon is drawn directly and the next call tries the layer
      // again.
      RecordStatus(s, GdipDrawImageRectI(s.graphics, icon, x, y, size, size));
      return;
    }
    it = scaledIcons.emplace(key, std::move(layer)).first;
  }
  BlendStraightLayer(s, it->second, x, y);
}

// Both caches must go together: a later bitmap could get a disposed one's address and would then
// be shown with the old scaled pixels. Pointers from FileTypeIcon are invalid after this call.
void ClearFileTypeIcons() {
  scaledIcons.clear();
  for (auto& [key, bitmap] : IconsByKey()) {
    if (bitmap) GdipDisposeImage(bitmap);
  }
  IconsByKey().clear();
}

// At 96 dpi this is 130 px, at 144 dpi 72 + 12 + 81 + 30 = 195. The last 20 is the room left above
// and below the icon and three lines of PaintNoPreviewCard.
int NoPreviewCardHeight() { return PeekPx(48) + PeekPx(8) + 3 * PeekPx(18) + PeekPx(20); }

namespace {

// The wrapped height of the card's text, measured once per text, width and font: a card is painted
// at every frame of the panel, and measuring thousands of characters takes long under GDI+.
struct MeasuredText {
  std::wstring text;
  float width = -1;
  const void* font = nullptr;
  float height = 0;
};
MeasuredText LastMeasured;

// The layout is 100000 high, so in practice the width alone decides the wrapping. If no format can
// be created the result is 0 and the last measurement stays untouched.
float MeasureWrapped(DrawSurface& s, const std::wstring& text, float width) {
  MeasuredText& m = LastMeasured;
  // The long text is compared last, after the cheap width and font checks.
  if (m.width == width && m.font == UiFonts.Regular11 && m.text == text) return m.height;
  GpStringFormat* format = nullptr;
  RectF box(0, 0, 0, 0);
  if (GdipCreateStringFormat(0, LANG_NEUTRAL, &format) != Ok) return 0;
  RectF layout(0, 0, width, 100000.0f);
  GdipMeasureString(s.graphics, text.c_str(), static_cast<INT>(std::min<size_t>(text.size(), INT32_MAX)),
                    UiFonts.Regular11, &layout, format, &box, nullptr, nullptr);
  GdipDeleteStringFormat(format);
  m.text = text;
  m.width = width;
  m.font = UiFonts.Regular11;
  m.height = box.Height;
  return box.Height;
}

// The preview's text wrapped in its box, each hit range filled behind it first.
void PaintCardText(DrawSurface& s, const RectF& box, double f) {
  const std::wstring& text = PeekState.text;
  // Font, format flags and box width are the ones MeasureWrapped is given, so the lines break as
  // they did when the card's height was worked out.
  INT length = static_cast<INT>(std::min<size_t>(text.size(), INT32_MAX));
  GpStringFormat* format = nullptr;
  if (GdipCreateStringFormat(0, LANG_NEUTRAL, &format) != Ok) return;
  GdipSetStringFormatAlign(format, StringAlignmentNear);
  GdipSetStringFormatTrimming(format, StringTrimmingNone);
  GpSolidFill* hitBrush = nullptr;
  // The fade is applied first, then the tint's share: unfaded, 235 * 54 / 255 gives an alpha of
  // 49. Without this brush the loop below is skipped and the text is still drawn.
  GdipCreateSolidFill(ToArgb(0x8F6F2F, PeekFade(235, f) * 54 / 255), &hitBrush);
  const std::vector<HitRange>& hits = PeekState.hits;
  // GDI+ accepts at most 32 measurable ranges per format, so hits go in batches of 24: 50 hits
  // take rounds of 24, 24 and 2.
  for (size_t start = 0; hitBrush && start < hits.size() && length > 0; start += 24) {
    size_t n = std::min<size_t>(24, hits.size() - start);
    CharacterRange ranges[24];
    for (size_t i = 0; i < n; ++i) {
      // Keeps each range inside the text and at least one character long. With a length of 100, a
      // hit from 90 to 120 becomes 90 to 100, and an empty hit at 40 covers one character.
      INT b = std::clamp<INT>(hits[start + i].begin, 0, length);
      INT e = std::clamp<INT>(hits[start + i].end, 0, length);
      if (b >= length) b = length - 1;
      ranges[i] = CharacterRange(b, std::max(1, e - b));
    }
    if (GdipSetStringFormatMeasurableCharacterRanges(format, static_cast<INT>(n), ranges) != Ok) break;
    GpRegion* regions[24] = {};
    size_t made = 0;
    // made counts the regions that exist, so the cleanup deletes exactly those even when creation
    // stops halfway.
    for (; made < n; ++made) {
      if (GdipCreateRegion(&regions[made]) != Ok) break;
    }
    if (made == n && GdipMeasureCharacterRanges(s.graphics, text.c_str(), length, UiFonts.Regular11, box, format,
                                                static_cast<INT>(n), regions) == Ok) {
      for (size_t i = 0; i < n; ++i) GdipFillRegion(s.graphics, hitBrush, regions[i]);
    }
    for (size_t i = 0; i < made; ++i) GdipDeleteRegion(regions[i]);
  }
  if (hitBrush) GdipDeleteBrush(hitBrush);
  // The same format draws the text next, so the last batch's ranges are taken off it first.
  GdipSetStringFormatMeasurableCharacterRanges(format, 0, nullptr);
  GpSolidFill* brush = nullptr;
  if (GdipCreateSolidFill(ToArgb(0x554C46, PeekFade(235, f)), &brush) == Ok) {
    RecordStatus(s, GdipDrawString(s.graphics, text.c_str(), length, UiFonts.Regular11, &box, format, brush));
    GdipDeleteBrush(brush);
  }
  GdipDeleteStringFormat(format);
}

// cx is the icon's centre and y its top: at 96 dpi a cx of 100 draws from 76 to 124. Without an
// icon nothing is drawn and the space stays empty. The image is not released here.
void DrawIcon48(DrawSurface& s, float cx, float y) {
  if (GpImage* icon = GetFileIconImage(PeekState.path)) {
    GdipDrawImageRectI(s.graphics, icon, static_cast<INT>(cx) - PeekPx(24), static_cast<INT>(y), PeekPx(48), PeekPx(48));
  }
}

void PaintNoPreviewCard(DrawSurface& s, const RectF& card, double f) {
  RectF r(card.X, card.Y, card.Width, std::min(card.Height, static_cast<float>(NoPreviewCardHeight())));
  FillRoundRectArgb(s, r, PeekPxF(4), ToArgb(0xFEFCFC, PeekFade(248, f)));
  // Icon, gap and three lines take 110 px at 96 dpi, so in the full 130-px card the icon starts 10
  // px down. In a lower card the start never comes closer than 4 px to the top.
  float block = PeekPxF(48) + PeekPxF(8) + 3 * PeekPxF(18);
  float y = std::max(r.Y + PeekPxF(4), r.Y + (r.Height - block) / 2);
  DrawIcon48(s, r.X + r.Width / 2, y);
  y += PeekPxF(48) + PeekPxF(8);
  GpFont* font = UiFonts.Regular11;
  DrawTextLine(s, FileNamePart(PeekFolder), font, 0x554C46, PeekFade(245, f), RectF(r.X, y, r.Width, PeekPxF(18)),
               StringAlignmentCenter, StringTrimmingEllipsisPath);
  y += PeekPxF(18);
  // Without a caption the notice moves up into its line.
  if (!PeekState.caption.empty()) {
    DrawTextLine(s, PeekState.caption, font, 0x8A8078, PeekFade(230, f), RectF(r.X, y, r.Width, PeekPxF(18)),
                 StringAlignmentCenter, StringTrimmingEllipsisCharacter);
    y += PeekPxF(18);
  }
  DrawTextLine(s, Localize(L"此文件无预览"), font, 0xAEA6A0, PeekFade(205, f), RectF(r.X, y, r.Width, PeekPxF(18)),
               StringAlignmentCenter, StringTrimmingEllipsisCharacter);
  // The outline comes last so that neither fill nor text covers it.
  DrawRoundRectArgb(s, r, PeekPxF(4), ToArgb(0x2C2420, PeekFade(60, f)), 1);
}

// One tile holds two grey and two white squares, 8 px each at 96 dpi, and a texture brush repeats
// it. Below 2 px a tile could not hold both colours, so nothing is drawn.
void FillCheckerboard(DrawSurface& s, const RectF& card) {
  int tile = PeekPx(16), half = tile / 2;
  GpBitmap* pattern = nullptr;
  if (tile < 2 || GdipCreateBitmapFromScan0(tile, tile, 0, PixelFormat32bppARGB, nullptr, &pattern) != Ok) return;
  for (int y = 0; y < tile; ++y) {
    for (int x = 0; x < tile; ++x) {
      bool grey = (x < half) == (y < half);
      GdipBitmapSetPixel(pattern, x, y, grey ? 0xFFCCCCCC : 0xFFFFFFFF);
    }
  }
  GpTexture* texture = nullptr;
  if (GdipCreateTexture(pattern, WrapModeTile, &texture) == Ok) {
    // Ties the pattern to the card's corner; otherwise the squares would be counted from the
    // surface's origin and shift as the card moves.
    GdipTranslateTextureTransform(texture, card.X, card.Y, MatrixOrderAppend);
    RecordStatus(s, GdipFillRectangle(s.graphics, texture, card.X, card.Y, card.Width, card.Height));
    GdipDeleteBrush(texture);
  }
  GdipDisposeImage(pattern);
}

// The caption band across the card's top: the file's name and its caption.
float CaptionBandHeight() { return PeekPxF(4) + PeekPxF(18); }

// Paints from back to front: background, picture or icon, band, then caption and name. The picture
// may reach past the card's bottom and relies on the clip set by PaintPeekCard.
void PaintCardPicture(DrawSurface& s, const RectF& card, double f) {
  GpImage* native = PeekImage();
  // A document's page lies below the band, so the band never covers its text; pictures run under it.
  const float pageTop = PeekState.kind == kPreviewDocument ? CaptionBandHeight() : 0;
  float cw = card.Width, ch = card.Height - pageTop;
  if (PeekState.kind == kPreviewImage) {
    FillCheckerboard(s, card);
  } else {
    FillRectArgb(s, card, ToArgb(0xF7F4F2, PeekFade(248, f)));
  }
  if (native) {
    UINT uw = 0, uh = 0;
    GdipGetImageWidth(native, &uw);
    GdipGetImageHeight(native, &uh);
    float iw = static_cast<float>(uw), ih = static_cast<float>(uh);
    if (PeekState.kind == kPreviewImage) {
      // The size in PeekState comes before the bitmap's own, so a bitmap of other dimensions is
      // still shown at the stated size. A zero falls back to the bitmap.
      float fw = PeekState.width ? static_cast<float>(PeekState.width) : iw;
      float fh = PeekState.height ? static_cast<float>(PeekState.height) : ih;
      // The cap of 1 keeps small pictures from being enlarged. A 1200 × 600 picture in a 300 × 200
      // card gets min(0.333, 0.25, 1) = 0.25 and is drawn 300 × 150, at the top and centred
      // across.
      float scale = std::min({ch / fh, cw / fw, 1.0f});
      float w = std::min(cw, fw * scale), h = std::min(ch, fh * scale);
      GdipSetInterpolationMode(s.graphics, InterpolationModeHighQualityBicubic);
      RecordStatus(s, GdipDrawImageRectRect(s.graphics, native, card.X + (cw - w) / 2, card.Y, w, h, 0, 0, iw, ih,
                                            UnitPixel, nullptr, nullptr, nullptr));
    } else if (iw > 0 && ih > 0) {
      float sx = 0, sy = 0, sw = iw, sh = ih;
      // Leaves out 3 px along each edge of the source, but only in a dimension above 12 px, so a
      // tiny picture keeps its content.
      if (PeekState.trim) {
        if (iw > 12) sx = 3, sw = iw - 6;
        if (ih > 12) sy = 3, sh = ih - 6;
      }
      GdipSetInterpolationMode(s.graphics, InterpolationModeHighQualityBicubic);
      // The picture fills the width first and the clip cuts what hangs below. Past 1.5 times the
      // height it is fitted whole instead: in a 200 × 300 space a 100 × 200 picture is drawn 400
      // high and cut, while 100 × 400 would be 800 high and is drawn 75 × 300, centred.
      float w = cw, h = cw * sh / sw;
      float x = card.X;
      if (h > 1.5f * ch) {
        float scale = std::min(cw / sw, ch / sh);
        w = sw * scale;
        h = sh * scale;
        x = card.X + (cw - w) / 2;
      }
      RecordStatus(s, GdipDrawImageRectRect(s.graphics, native, x, card.Y + pageTop, w, h, sx, sy, sw, sh, UnitPixel,
                                            nullptr, nullptr, nullptr));
    }
  } else if (!PeekState.caption.empty()) {
    DrawIcon48(s, card.X + cw / 2, card.Y + pageTop + (ch - PeekPxF(48)) / 2);
  }
  FillRectArgb(s, RectF(card.X, card.Y, cw, CaptionBandHeight()), ToArgb(0, PeekFade(96, f)));
  GpFont* font = UiFonts.Regular11;
  float bandY = card.Y + PeekPxF(2), nameRight = card.X + cw - PeekPxF(8);
  if (!PeekState.caption.empty()) {
    float cwid = MeasureTextLine(s, PeekState.caption, font).Width;
    // The caption is shown whole or not at all. In a 200-px card at 96 dpi a 60-px caption moves
    // the name's right limit from 192 to 124; one that does not fit leaves the name the whole
    // line.
    if (cwid <= cw - PeekPxF(8)) {
      DrawTextLine(s, PeekState.caption, font, 0xAECE9E, PeekFade(220, f), RectF(card.X, bandY, cw - PeekPxF(8), PeekPxF(18)),
                   StringAlignmentFar, StringTrimmingNone);
      nameRight -= cwid + PeekPxF(8);
    }
  }
  float nameLeft = card.X + PeekPxF(8);
  DrawTextLine(s, FileNamePart(PeekFolder), font, 0x91D670, PeekFade(245, f),
               RectF(nameLeft, bandY, std::max(0.0f, nameRight - nameLeft), PeekPxF(18)), StringAlignmentNear,
               StringTrimmingEllipsisPath);
}

}  // namespace

// The card's height is capped at the client height less 28, though the cap is never below 60 (both
// at 96 dpi). The 2 px off the width and the 12 added at the end are the insets PaintPeekCard
// takes off again.
int PeekCardFaceHeight(DrawSurface& s, float width, int clientHeight) {
  float cw = width - 2;
  float m = std::max(static_cast<float>(clientHeight - PeekPx(28)), PeekPxF(60));
  float ch = 0;
  if (PeekState.kind == kPreviewImage) {
    if (PeekState.width && PeekState.height) {
      // Shrinks to the width but never enlarges: in a popup 300 wide, cw is 298 and a 1192 × 800
      // picture gets 800 * 0.25 = 200, so the result is 212 at 96 dpi.
      ch = std::max(1.0f, std::min(1.0f, cw / PeekState.width) * PeekState.height);
    } else {
      ch = PeekPxF(150);
    }
  } else if (PeekState.textMode) {
    if (!PeekState.text.empty()) {
      float textHeight = MeasureWrapped(s, PeekState.text, cw - PeekPxF(16));
      // The 24 + 4 above the text is where PaintPeekCard starts it. At 96 dpi, text 100 px high
      // asks for 138; PaintPeekCard takes 32 off and leaves 106, enough for every line. Longer
      // text stops at 297/210 of the width and is cut.
      ch = std::max(PeekPxF(60), std::min(cw * 297 / 210, PeekPxF(24) + PeekPxF(4) + textHeight + PeekPxF(2) + PeekPxF(8)));
    } else {
      ch = static_cast<float>(NoPreviewCardHeight());
    }
  } else {
    // Returns before the 12 is added, so 0 cannot be mistaken for the height of a small card.
    if (!PeekState.image) return 0;
    // Without known dimensions the picture is given a square.
    ch = PeekState.width && PeekState.height ? std::max(PeekPxF(24), cw * PeekState.height / PeekState.width) : cw;
    if (PeekState.kind == kPreviewDocument) ch += CaptionBandHeight();
  }
  ch = std::min(ch, m);
  return PeekPx(12) + static_cast<int>(ch);
}

// The saved state brings back both the clip set here and the interpolation mode the picture
// painter changes, so later drawing on the surface is unaffected. If the clip path cannot be made,
// the card is still painted, unclipped.
void PaintPeekCard(DrawSurface& s, float x0, float top, float width, float height, double f) {
  RectF card(x0 + 1, top + PeekPxF(6), width - 2, height - PeekPxF(12));
  GraphicsState saved = 0;
  GdipSaveGraphics(s.graphics, &saved);
  if (GpPath* clip = RoundPath(card, PeekPxF(4))) {
    GdipSetClipPath(s.graphics, clip, CombineModeIntersect);
    GdipDeletePath(clip);
  }
  if (PeekState.textMode && !PeekState.text.empty()) {
    FillRoundRectArgb(s, card, PeekPxF(4), ToArgb(0xFEFCFC, PeekFade(248, f)));
    DrawTextLine(s, FileNamePart(PeekFolder), UiFonts.Regular11, 0x877D78, PeekFade(235, f),
                 RectF(card.X + PeekPxF(8), card.Y, card.Width - PeekPxF(16), PeekPxF(24)), StringAlignmentNear,
                 StringTrimmingEllipsisPath);
    FillRectArgb(s, RectF(card.X + PeekPxF(8), card.Y + PeekPxF(24), card.Width - PeekPxF(16), 1), ToArgb(0x2C2420, PeekFade(36, f)));
    PaintCardText(s, RectF(card.X + PeekPxF(8), card.Y + PeekPxF(28), card.Width - PeekPxF(16), card.Height - PeekPxF(32)), f);
    DrawRoundRectArgb(s, card, PeekPxF(4), ToArgb(0x2C2420, PeekFade(60, f)), 1);
  } else if (PeekState.textMode) {
    PaintNoPreviewCard(s, card, f);
  } else {
    PaintCardPicture(s, card, f);
  }
  GdipRestoreGraphics(s.graphics, saved);
}

namespace {

// What an image card is drawn from.
struct CardInputs {
  float x0 = 0, top = 0, width = 0, height = 0;
  double f = 0;
  int32_t kind = 0, dpi = 0;
  // A serial rather than the image's address, since a new picture may be allocated where a freed
  // one was.
  uint64_t imageSerial = 0;
  uint32_t imageWidth = 0, imageHeight = 0;
  bool trim = false;
  std::wstring caption, folder;
  const void* font = nullptr;
  const void* icon = nullptr;  // the 48-px icon of a card without a picture
  // Compares every field, so anything new that the image card's painting reads needs a field here;
  // without it a stale card would be blended.
  bool operator==(const CardInputs&) const = default;
};

struct KeptCard {
  CardInputs inputs;
  int x = 0, y = 0;
  PixelLayer layer;
};
KeptCard keptCard;

void DrawCardLayer(DrawSurface& layer, const void* context) {
  const CardInputs& in = *static_cast<const CardInputs*>(context);
  PaintPeekCard(layer, in.x0, in.top, in.width, in.height, in.f);
}

}  // namespace

void PaintKeptPeekCard(DrawSurface& s, float x0, float top, float width, float height, double f) {
  // Only an image card is kept: its checkerboard is opaque, so the layer's pixels are the frame's
  // whatever lies under it. A picture whose pixels have no serial cannot be told from another one.
  if (!s.bits || PeekState.kind != kPreviewImage || PeekState.textMode || (PeekState.image && !PeekState.imageSerial)) {
    PaintPeekCard(s, x0, top, width, height, f);
    return;
  }
  CardInputs in;
  in.x0 = x0;
  in.top = top;
  in.width = width;
  in.height = height;
  in.f = f;
  in.kind = PeekState.kind;
  in.dpi = PanelMetrics.Dpi;
  in.imageSerial = PeekState.image ? PeekState.imageSerial : 0;
  in.imageWidth = PeekState.width;
  in.imageHeight = PeekState.height;
  in.trim = PeekState.trim;
  in.caption = PeekState.caption;
  in.folder = PeekFolder;
  in.font = UiFonts.Regular11;
  // Looked up only when the card would draw it. An icon that becomes available later changes the
  // inputs, so the card is rendered again with it.
  if (!PeekState.image && !PeekState.caption.empty()) in.icon = GetFileIconImage(PeekState.path);
  if (!(keptCard.layer.width > 0 && keptCard.inputs == in)) {
    KeptCard fresh;
    // The layer starts at the surface's origin: GDI+ places a picture's edge rows differently under a
    // moved origin. The card's clip keeps every pixel inside its box; a pixel more for rounding.
    fresh.x = 0;
    fresh.y = 0;
    // The size counts from the surface's origin, not from the card: x0 100.5 and width 300 give
    // ceil(400.5) + 1 = 402.
    int w = static_cast<int>(std::ceil(x0 + width)) + 1 - fresh.x;
    int h = static_cast<int>(std::ceil(top + height)) + 1 - fresh.y;
    // The inputs move into the new record before rendering because DrawCardLayer reads them
    // through a pointer to it; in must not be used after this.
    fresh.inputs = std::move(in);
    if (!RenderLayer(fresh.x, fresh.y, w, h, DrawCardLayer, &fresh.inputs, &fresh.layer)) {
      keptCard = KeptCard();
      PaintPeekCard(s, x0, top, width, height, f);
      return;
    }
    // Replaced only after a successful render, so the kept inputs and pixels belong together.
    keptCard = std::move(fresh);
  }
  BlendLayer(s, keptCard.layer, keptCard.x, keptCard.y, 255);
}

void ForgetKeptPeekCard() { keptCard = KeptCard(); }
