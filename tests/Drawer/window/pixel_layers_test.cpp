// Faded copies of kept layers made with plain loops land on exactly the pixels GDI+ gives when it
// draws the same layer into the same frame through a colour matrix.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Drawer/window/drawing_kit.h"
#include "Drawer/window/ui_fonts.h"
#include "tests/Drawer/window/pixel_surface.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// Premultiplied pixels over a spread of alphas and channels, each channel no more than its alpha.
std::vector<uint32_t> PremultipliedSpread(size_t n, uint32_t seed) {
  std::vector<uint32_t> out(n);
  uint32_t x = seed;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1664525u + 1013904223u;
    uint32_t a = (i % 7 == 0) ? 255 : (i % 11 == 0) ? 0 : (x >> 24);
    uint32_t p = a;
    for (int shift = 0; shift < 24; shift += 8) {
      x = x * 1664525u + 1013904223u;
      p = (p << 8) | (a ? (x >> 16) % (a + 1) : 0);
    }
    out[i] = p;
  }
  return out;
}

// The frame after the layer is drawn in at (x, y) with `alpha`, through GDI+ or with plain loops.
std::vector<uint32_t> Drawn(const std::vector<uint32_t>& frame, int width, int height, const PixelLayer& layer, int x,
                            int y, int alpha, bool plain) {
  std::vector<uint32_t> bits = frame;
  EXPECT_EQ(Ok, PaintOverPixels(bits, width, height, !plain, [&](DrawSurface& s) { BlendLayer(s, layer, x, y, alpha); }));
  return bits;
}

TEST(PixelLayers, FadedCopiesMatchGdiplusColourMatrix) {
  const int width = 64, height = 48;
  std::vector<uint32_t> frame = PremultipliedSpread(static_cast<size_t>(width) * height, 7);
  for (size_t i = 0; i < frame.size(); i += 5) frame[i] = 0;  // some of the frame is see-through
  PixelLayer layer;
  layer.width = 40;
  layer.height = 30;
  std::vector<uint32_t> spread = PremultipliedSpread(static_cast<size_t>(layer.width) * layer.height, 99);
  layer.pixels.assign(spread.begin(), spread.end());
  struct Case {
    int x, y;
  } const places[] = {{0, 0}, {13, 9}, {-7, -5}, {40, 30}};  // inside, offset, cut at top-left and bottom-right
  for (const Case& at : places) {
    for (int alpha = 1; alpha < 255; alpha += (at.x == 0 && at.y == 0) ? 1 : 7) {
      std::vector<uint32_t> gdiplus = Drawn(frame, width, height, layer, at.x, at.y, alpha, false);
      std::vector<uint32_t> plain = Drawn(frame, width, height, layer, at.x, at.y, alpha, true);
      int differing = 0, first = -1;
      for (size_t i = 0; i < plain.size(); ++i) {
        if (plain[i] != gdiplus[i]) {
          if (first < 0) first = static_cast<int>(i);
          ++differing;
        }
      }
      ASSERT_EQ(0, differing) << "alpha " << alpha << " at " << at.x << "," << at.y << ": first pixel " << first
                              << " plain " << std::hex << (first >= 0 ? plain[first] : 0) << " GDI+ "
                              << (first >= 0 ? gdiplus[first] : 0) << " frame " << (first >= 0 ? frame[first] : 0);
    }
  }
}

}  // namespace

namespace {

// Paints a 6 × 4 block of its colour at (2, 1) and counts the paintings.
struct BlockPainter {
  uint32_t colour = 0;
  int drawn = 0;
};
void PaintBlock(DrawSurface& s, const void* context) {
  auto* p = const_cast<BlockPainter*>(static_cast<const BlockPainter*>(context));
  ++p->drawn;
  for (int y = 1; y < 5; ++y) {
    for (int x = 2; x < 8; ++x) s.bits[y * s.width + x] = p->colour;
  }
}

// A surface over `bits` with no Graphics: only plain loops draw on it.
DrawSurface PlainSurface(std::vector<uint32_t>& bits, int W, int H) {
  DrawSurface s;
  s.bits = bits.data();
  s.width = W;
  s.height = H;
  ResetPixelClip(s);
  return s;
}

// A drawing is copied back only while its inputs and the pixels under it stay; the copy is what the
// drawing left, also where the rectangle reaches past the surface.
TEST(PixelLayers, ADrawingIsReplayedOnlyOverTheSamePixels) {
  const int W = 10, H = 6;
  std::vector<uint32_t> bits(W * H, 0x80402010);
  DrawSurface s = PlainSurface(bits, W, H);
  LayerReplay replay;
  BlockPainter painter{0xFF00FF00, 0};
  struct Step {
    const char* what;
    bool sameInputs;
    uint32_t underAt5;  // the pixel at (5, 2) before the step
    bool replayed;
  } steps[] = {
      {"first drawing", true, 0x80402010, false},
      {"again over the same pixels", true, 0x80402010, true},
      {"inputs changed", false, 0x80402010, false},
      {"a pixel under it changed", true, 0x40201008, false},
      {"again", true, 0x40201008, true},
  };
  for (const Step& st : steps) {
    std::fill(bits.begin(), bits.end(), 0x80402010);
    bits[2 * W + 5] = st.underAt5;
    int before = painter.drawn;
    painter.colour = st.sameInputs ? 0xFF00FF00 : 0xFF0000FF;
    bool replayed = DrawReplayed(s, 1, -2, 12, 5, st.sameInputs, &replay, PaintBlock, &painter);
    EXPECT_EQ(replayed, st.replayed) << st.what;
    EXPECT_EQ(painter.drawn - before, st.replayed ? 0 : 1) << st.what;
    EXPECT_EQ(bits[2 * W + 5], painter.colour) << st.what;
    EXPECT_EQ(bits[0], 0x80402010u) << st.what;
    EXPECT_EQ(bits[5 * W + 5], 0x80402010u) << st.what;
    painter.colour = 0xFF00FF00;
  }
}

// What lies under a replayed drawing is kept as runs: over a flat panel it takes little room, and a
// single pixel changed in the middle of a run still makes the drawing go again.
TEST(PixelLayers, PixelsUnderAReplayedDrawingAreKeptInLittleRoom) {
  const int W = 300, H = 200;
  std::vector<uint32_t> bits(W * H, 0xF0E0D0C0);
  for (int x = 0; x < W; ++x) bits[100 * W + x] = 0xFF000000 | x;  // one row of distinct pixels
  DrawSurface s = PlainSurface(bits, W, H);
  LayerReplay replay;
  BlockPainter painter{0xFF00FF00, 0};
  std::vector<uint32_t> under = bits;
  EXPECT_FALSE(DrawReplayed(s, 0, 0, W, H, true, &replay, PaintBlock, &painter));
  EXPECT_EQ(replay.over.size(), static_cast<size_t>(W * H));
  EXPECT_LT(replay.under.size(), static_cast<size_t>(W * H) / 20);
  bits = under;
  EXPECT_TRUE(DrawReplayed(s, 0, 0, W, H, true, &replay, PaintBlock, &painter));
  bits = under;
  bits[150 * W + 170] ^= 1;
  EXPECT_FALSE(DrawReplayed(s, 0, 0, W, H, true, &replay, PaintBlock, &painter));
  EXPECT_EQ(painter.drawn, 2);
}

MEMORY_BASIC_INFORMATION PagesAt(const void* p) {
  MEMORY_BASIC_INFORMATION info = {};
  VirtualQuery(p, &info, sizeof(info));
  return info;
}

// Layers of 64 KiB and more have pages of their own: a dropped one is kept for the next layer of its
// size while few are kept, and the rest go back to the system. Smaller ones come from a heap apart
// from the general one.
TEST(PixelLayers, LargeLayersHavePagesOfTheirOwn) {
  const size_t odd = 50001;  // pixels: a size no other layer here has, 200,704 bytes in whole pages
  const size_t before = LayerPageBytes();
  const void* base = nullptr;
  {
    PixelLayer big;
    big.pixels.assign(odd, 0x01020304u);
    base = big.pixels.data();
    MEMORY_BASIC_INFORMATION info = PagesAt(base);
    EXPECT_EQ(info.AllocationBase, base);
    EXPECT_EQ(info.State, static_cast<DWORD>(MEM_COMMIT));
    EXPECT_EQ(LayerPageBytes(), before + 200704);
  }
  EXPECT_EQ(LayerPageBytes(), before + 200704);  // kept
  {
    PixelLayer again;
    again.pixels.assign(odd, 0);
    EXPECT_EQ(static_cast<const void*>(again.pixels.data()), base);
    EXPECT_EQ(again.pixels[odd - 1], 0u);
    EXPECT_EQ(LayerPageBytes(), before + 200704);
  }

  const size_t start = LayerPageBytes();
  std::vector<const void*> bases;
  {
    std::vector<PixelLayer> large(5);
    for (PixelLayer& l : large) {
      l.pixels.assign(1u << 18, 0);  // 1 MiB each
      bases.push_back(l.pixels.data());
    }
    EXPECT_EQ(LayerPageBytes(), start + (5u << 20));
  }
  int returned = 0;
  for (const void* b : bases) returned += PagesAt(b).State == MEM_FREE;
  EXPECT_GE(returned, 1);
  EXPECT_LE(LayerPageBytes(), start + kLayerPagesKept);

  PixelLayer line;
  line.pixels.assign(kLayerPagesFrom / 4 - 1, 0);
  EXPECT_NE(PagesAt(line.pixels.data()).AllocationBase, line.pixels.data());
  std::vector<uint32_t> general(kLayerPagesFrom / 4 - 1);
  EXPECT_NE(PagesAt(line.pixels.data()).AllocationBase, PagesAt(general.data()).AllocationBase);
}

}  // namespace

namespace {

// One drawing of each kind that is kept and moved: a line of text, a scaled icon.
struct Drawing {
  const char* what;
  float x, y;  // where the drawing starts; a fraction stays with the layer
  uint32_t argb;
  bool solid = false;  // kept through RenderSolidLayer
};

GpBitmap* IconBitmap() {
  static GpBitmap* icon = nullptr;
  if (!icon) {
    GdipCreateBitmapFromScan0(16, 16, 0, PixelFormat32bppARGB, nullptr, &icon);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        uint32_t a = (x == 0 || y == 15) ? 0 : 40 + 13 * ((x + y) % 16);
        GdipBitmapSetPixel(icon, x, y, (a << 24) | ((x * 16) << 16) | ((y * 16) << 8) | 0x40);
      }
    }
  }
  return icon;
}

void Draw(DrawSurface& s, const void* context) {
  const Drawing& d = *static_cast<const Drawing*>(context);
  std::string what = d.what;
  if (what == "text") {
    DrawTextLine(s, L"entry0123.txt 报告书", UiFonts.Regular11, d.argb & 0xFFFFFF, d.argb >> 24,
                 RectF(d.x, d.y, 120, 22), StringAlignmentNear, StringTrimmingEllipsisCharacter);
  } else {
    RecordStatus(s, GdipDrawImageRectI(s.graphics, IconBitmap(), static_cast<INT>(d.x), static_cast<INT>(d.y), 32, 32));
  }
}

// The frame after `d` is drawn into it through GDI+, or from `layer` moved by (dx, dy).
std::vector<uint32_t> Painted(const std::vector<uint32_t>& frame, int width, int height, const Drawing& d,
                              const StraightLayer* layer, int dx, int dy) {
  std::vector<uint32_t> bits = frame;
  EXPECT_EQ(Ok, PaintOverPixels(bits, width, height, false, [&](DrawSurface& s) {
              if (layer) {
                BlendStraightLayer(s, *layer, dx, dy);
              } else {
                Draw(s, &d);
              }
            }));
  return bits;
}

// A drawing kept as the straight colours it blends in, drawn at one place and blended at another by
// whole pixels, lands on exactly the pixels GDI+ gives there, over any background.
TEST(PixelLayers, StraightLayersLandOnThePixelsGdiplusDraws) {
  if (!UiFonts.Regular11) RecreateUiFonts(96);
  const int width = 260, height = 60;
  const Drawing drawings[] = {
      {"text", 6, 5, 0xF0282828}, {"text", 6.5f, 5, 0xFF282828}, {"text", 6, 5.25f, 0xF5D77800},
      {"text", 6, 5, 0x80FFFFFF}, {"text", 6, 5, 0xFFFFFFFF},    {"icon", 6, 5, 0},
      {"text", 6, 5, 0xF0282828, true}, {"text", 6.5f, 5.25f, 0x80FFFFFF, true},
  };
  for (const Drawing& d : drawings) {
    StraightLayer layer;
    if (d.solid) {
      ASSERT_TRUE(RenderSolidLayer(0, 0, 140, 40, d.argb, Draw, &d, &layer));
    } else {
      ASSERT_TRUE(RenderStraightLayer(0, 0, 140, 40, Draw, &d, &layer)) << d.what;
    }
    ASSERT_GT(layer.layer.width, 0) << d.what;
    for (uint32_t seed : {3u, 5u}) {
      std::vector<uint32_t> frame = PremultipliedSpread(static_cast<size_t>(width) * height, seed);
      for (size_t i = 0; i < frame.size(); i += 9) frame[i] = 0;
      Drawing moved = d;
      moved.x += 97;
      moved.y += 13;
      std::vector<uint32_t> gdiplus = Painted(frame, width, height, moved, nullptr, 0, 0);
      std::vector<uint32_t> kept = Painted(frame, width, height, moved, &layer, 97, 13);
      int differing = 0;
      for (size_t i = 0; i < kept.size(); ++i) differing += kept[i] != gdiplus[i];
      EXPECT_EQ(differing, 0) << d.what << " " << std::hex << d.argb << " at " << d.x << "," << d.y << " " << d.solid;
      EXPECT_NE(gdiplus, frame) << d.what;
    }
  }
}

}  // namespace
