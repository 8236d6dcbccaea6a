/*
 * Paints the start of a Word document as a page sketch. The package is read into paragraph blocks,
 * the blocks are laid out as lines, and the bitmap is made last, because its height comes from the
 * layout.
 */
#include <new>

#include "Drawer/preview/docx_reader.h"
#include "Drawer/preview/office_previews.h"
#include "Drawer/preview/preview_files.h"

using namespace Gdiplus;

Bitmap* RenderDocxPagePreview(const PreviewRequest& request, int width, int height, uint32_t& outWidth,
                              uint32_t& outHeight) {
  outWidth = outHeight = 0;
  if (!HasExtensionOf(request.path, L"docx", L"docm")) return nullptr;
  std::vector<DocxParagraph> blocks;
  DocxPage page;
  {
    ZipReader zip;
    if (!ReadFileIntoZip(request.path, 256ull << 20, zip) || !ReadDocxModel(zip, blocks, page)) return nullptr;
  }
  DocxLayout layout;
  if (!LayoutDocxPage(blocks, page, width, height, layout)) return nullptr;
  const int B = layout.height;
  Bitmap* bitmap = NewPaper(width, B);
  if (!bitmap) return nullptr;
  {
    Graphics g(bitmap);
    PrepareSketchGraphics(g);
    SolidBrush ink(Color(0xFF, 0x1C, 0x20, 0x26));
    SketchFonts fonts;
    const LineFormats formats(true);
    const float s = layout.scale;
    // Start and steps repeat those of LayoutDocxPage and must change with them: at scale 1 a first
    // line of size 16 without space before fills 14 to 38.
    float y = 14 * s;
    for (const DocxLine& line : layout.lines) {
      float top = y + line.spaceBefore;
      float bottom = top + 1.5f * line.size;
      if (bottom > B) break;
      Font* font = line.text.empty() ? nullptr : fonts.Get(line.size, line.bold);
      if (font) {
        // The layout takes the same 24 * s off the capacity of list blocks.
        float indent = line.listItem ? 24 * s : 0;
        g.DrawString(line.text.c_str(), static_cast<INT>(line.text.size()), font,
                     RectF(layout.margin + indent, top, layout.textWidth - indent, 1.5f * line.size),
                     formats.For(line.align), &ink);
      }
      y = bottom;
    }
  }
  outWidth = static_cast<uint32_t>(width);
  outHeight = static_cast<uint32_t>(B);
  return bitmap;
}
