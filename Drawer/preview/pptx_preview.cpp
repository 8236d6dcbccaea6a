/*
 * Turns a presentation's first slide into a bitmap sketch of its text. The package is read into a
 * SlideModel, LayoutSlideSketch turns that into positioned lines, and the lines are drawn on white
 * paper. The caller owns the returned bitmap; on failure it gets null and both sizes stay 0.
 */
#include <new>

#include "Drawer/preview/office_previews.h"
#include "Drawer/preview/pptx_reader.h"
#include "Drawer/preview/preview_files.h"

using namespace Gdiplus;

Bitmap* RenderPptxSketch(const PreviewRequest& request, int width, int height, uint32_t& outWidth,
                         uint32_t& outHeight) {
  outWidth = outHeight = 0;
  if (!HasExtensionOf(request.path, L"pptx", L"pptm")) return nullptr;
  SlideModel model;
  {
    // This scope releases the package's bytes before the bitmap is allocated.
    ZipReader zip;
    if (!ReadFileIntoZip(request.path, 512ull << 20, zip) || !ReadPptxModel(zip, model)) return nullptr;
  }
  int32_t H = 0;
  std::vector<SlideTextLine> lines;
  if (!LayoutSlideSketch(model, width, height, H, lines)) return nullptr;
  Bitmap* bitmap = NewPaper(width, H);
  if (!bitmap) return nullptr;
  {
    // This scope ends the Graphics before the bitmap is handed out.
    Graphics g(bitmap);
    PrepareSketchGraphics(g);
    SolidBrush ink(Color(0xFF, 0x1C, 0x20, 0x26));
    SketchFonts fonts;
    const LineFormats formats(false);
    for (const SlideTextLine& line : lines) {
      Font* font = fonts.Get(line.size, line.bold);
      if (!font) continue;
      g.DrawString(line.text.c_str(), static_cast<INT>(line.text.size()), font,
                   RectF(line.left, line.top, line.width, line.height),
                   formats.For(line.align), &ink);
    }
  }
  outWidth = static_cast<uint32_t>(width);
  outHeight = static_cast<uint32_t>(H);
  return bitmap;
}
