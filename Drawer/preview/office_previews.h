// Office documents and tables drawn as bitmaps for the document chain: each returns a 32 bpp ARGB
// bitmap at the given width (height at most the given one) or null for other extensions and failures.
#pragma once
#include <cstdint>

#include "Drawer/preview/preview_records.h"
#include "Drawer/preview/sheet_grid.h"

Gdiplus::Bitmap* RenderSheetGrid(const SheetGrid& grid, int width, int height, uint32_t& outWidth, uint32_t& outHeight);
// .xlsx and .xlsm
Gdiplus::Bitmap* RenderXlsxPreview(const PreviewRequest& request, int width, int height, uint32_t& outWidth,
                                   uint32_t& outHeight);
// .csv and .tsv
Gdiplus::Bitmap* ReadDelimitedTable(const PreviewRequest& request, int width, int height, uint32_t& outWidth,
                                    uint32_t& outHeight);
// .docx and .docm: the first page.
Gdiplus::Bitmap* RenderDocxPagePreview(const PreviewRequest& request, int width, int height, uint32_t& outWidth,
                                       uint32_t& outHeight);
// .pptx and .pptm: the first slide's texts.
Gdiplus::Bitmap* RenderPptxSketch(const PreviewRequest& request, int width, int height, uint32_t& outWidth,
                                  uint32_t& outHeight);
