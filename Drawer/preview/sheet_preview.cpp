/*
 * Makes bitmap previews of workbooks and delimited text files. RenderXlsxPreview and
 * ReadDelimitedTable each check the extension, read the file and fill a SheetGrid. Both end in
 * RenderSheetGrid, which lets LayoutSheetGrid choose the rows and columns and paints them with
 * GDI+. A failure at any of these steps returns null with both output sizes at zero.
 */
#include <cmath>
#include <cstdio>
#include <new>

#include "Drawer/preview/office_previews.h"
#include "Drawer/preview/preview_files.h"
#include "Drawer/preview/xlsx_reader.h"

using namespace Gdiplus;

namespace {

const uint64_t kMiB = 1024 * 1024;

}  // namespace

Bitmap* RenderSheetGrid(const SheetGrid& grid, int width, int height, uint32_t& outWidth, uint32_t& outHeight) {
  outWidth = outHeight = 0;
  SheetLayout layout;
  if (!LayoutSheetGrid(grid, width, height, layout)) return nullptr;
  const float Q = layout.Q, H0 = layout.H0, R = layout.R;
  const int B = layout.B;
  SketchFonts fonts;
  Font* headerFont = fonts.Get(11 * Q, false);
  Font* cellFont = fonts.Get(12 * Q, false);
  // The fonts are fetched before the bitmap is made, so this return has no bitmap to free.
  if (!headerFont || !cellFont) return nullptr;
  Bitmap* bitmap = NewPaper(width, B);
  if (!bitmap) return nullptr;
  {
    // The inner block ends the Graphics, with its brushes and pens, before the bitmap is handed
    // out.
    Graphics g(bitmap);
    PrepareSketchGraphics(g);
    SolidBrush band(Color(0xFF, 0xF1, 0xF1, 0xF4));
    g.FillRectangle(&band, RectF(R, 0, width - R, H0));
    // This band runs the full height and so covers the corner that the header band leaves out by
    // starting at R.
    g.FillRectangle(&band, RectF(0, 0, R, static_cast<REAL>(B)));
    SolidBrush headerText(Color(0xFF, 0x6C, 0x6C, 0x74));
    SolidBrush cellText(Color(0xFF, 0x20, 0x20, 0x26));
    Pen gridPen(Color(0xFF, 0xD0, 0xD0, 0xD4), 1);
    Pen borderPen(Color(0xFF, 0xB0, 0xB0, 0xBA), 1);
    const LineFormats formats(true);

    float x = R;
    for (size_t c = 0; c < layout.columnWidths.size(); ++c) {
      std::wstring letters = ColumnLetters(static_cast<int32_t>(c));
      g.DrawString(letters.c_str(), -1, headerFont, RectF(x, 0, layout.columnWidths[c], H0), formats.For(2), &headerText);
      x += layout.columnWidths[c];
    }
    float y = H0;
    for (size_t r = 0; r < layout.rows.size() && y < B; ++r) {
      const float rh = layout.rowHeightsUsed[r];
      // A first row taller than the bitmap is clipped at the lower edge; the drawn height never
      // falls below one pixel.
      const float drawn = std::max(1.0f, std::min(B - y, rh));
      wchar_t number[16];
      std::swprintf(number, 16, L"%d", layout.rows[r]);
      g.DrawString(number, -1, headerFont, RectF(0, y, R - std::floor(4 * Q), drawn), formats.For(1), &headerText);
      // The result is used without a test because layout.rows holds only keys of this same
      // grid.cells; a layout made from another grid would break that. Single cells can be missing,
      // so those are tested.
      auto row = grid.cells.find(layout.rows[r]);
      x = R;
      for (size_t c = 0; c < layout.columnWidths.size(); ++c) {
        const float w = layout.columnWidths[c];
        auto cell = row->second.find(static_cast<int32_t>(c));
        if (cell != row->second.end() && !cell->second.text.empty()) {
          int align = cell->second.align == 1 ? 1 : cell->second.align == 2 ? 2 : 0;
          // Five scaled pixels stay free on each side; the layout's least column width of 36 * Q
          // leaves at least 26 * Q for the text.
          g.DrawString(cell->second.text.c_str(), static_cast<INT>(cell->second.text.size()), cellFont,
                       RectF(x + 5 * Q, y, w - 10 * Q, drawn), formats.For(align), &cellText);
        }
        x += w;
      }
      y += rh;
    }
    // The lines come after the text, so they stay unbroken where glyphs reach a cell's edge.
    x = R;
    g.DrawLine(&gridPen, PointF(x, 0), PointF(x, static_cast<REAL>(B)));
    for (float w : layout.columnWidths) {
      x += w;
      g.DrawLine(&gridPen, PointF(x, 0), PointF(x, static_cast<REAL>(B)));
    }
    y = H0;
    g.DrawLine(&gridPen, PointF(R, y), PointF(static_cast<REAL>(width), y));
    for (size_t r = 0; r < layout.rowHeightsUsed.size() && y < B; ++r) {
      // The clamp puts the line of a clipped row on the lower edge, which also ends the loop.
      y = std::min(y + layout.rowHeightsUsed[r], static_cast<float>(B));
      g.DrawLine(&gridPen, PointF(R, y), PointF(static_cast<REAL>(width), y));
    }
    g.DrawRectangle(&borderPen, Rect(0, 0, width - 1, B - 1));  // on the outermost pixels
  }
  outWidth = static_cast<uint32_t>(width);
  outHeight = static_cast<uint32_t>(B);
  return bitmap;
}

Bitmap* RenderXlsxPreview(const PreviewRequest& request, int width, int height, uint32_t& outWidth,
                          uint32_t& outHeight) {
  outWidth = outHeight = 0;
  if (!HasExtensionOf(request.path, L"xlsx", L"xlsm")) return nullptr;
  FileBytes file;
  // The size test lets the signature check below read four bytes.
  if (!ReadFileBytes(request.path, 256 * kMiB, 256 * kMiB, file) || file.size < 4) return nullptr;
  const unsigned char* p = file.data.get();
  // An xlsx workbook is a ZIP archive, so a file that does not start with a local file header is
  // turned away before parsing.
  if (p[0] != 0x50 || p[1] != 0x4B || p[2] != 0x03 || p[3] != 0x04) return nullptr;
  SheetGrid grid;
  if (!ReadXlsxGrid(p, file.size, grid)) return nullptr;
  // Drops the file's bytes, which can reach 256 MiB, before the bitmap is made; the grid's cells
  // own their text.
  file = FileBytes();
  return RenderSheetGrid(grid, width, height, outWidth, outHeight);
}

Bitmap* ReadDelimitedTable(const PreviewRequest& request, int width, int height, uint32_t& outWidth,
                           uint32_t& outHeight) {
  outWidth = outHeight = 0;
  if (!HasExtensionOf(request.path, L"csv", L"tsv")) return nullptr;
  FileBytes file;
  if (!ReadFileBytes(request.path, 64 * kMiB, 2 * kMiB, file)) return nullptr;
  SheetGrid grid;
  // The same extension is given twice because the helper takes two. A tsv is split at tabs, while
  // for a csv the parser chooses comma or semicolon.
  if (!ParseDelimitedTable(file.data.get(), file.size, HasExtensionOf(request.path, L"tsv", L"tsv"), grid))
    return nullptr;
  return RenderSheetGrid(grid, width, height, outWidth, outHeight);
}
