// The picture sources of the document chain, in a table so tests can put their own in place.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "Drawer/preview/preview_records.h"

using PdfPageSource = Gdiplus::Bitmap* (*)(HGLOBAL pdf, int width, uint32_t& outWidth, uint32_t& outHeight);
using OfficeSource = Gdiplus::Bitmap* (*)(const PreviewRequest& request, int width, int height, uint32_t& outWidth,
                                          uint32_t& outHeight);
using ThumbnailSource = Gdiplus::Bitmap* (*)(const std::wstring& path, int width, int height, uint32_t& outWidth,
                                             uint32_t& outHeight, bool& ok);

struct DocumentSources {
  PdfPageSource pdfFirstPage;  // takes over the HGLOBAL
  bool (*isZipBasedCdr)(const std::wstring& path);
  ThumbnailSource shellThumbnail;
  OfficeSource workbook;
  OfficeSource table;
  OfficeSource wordPage;
  OfficeSource slide;
};
// The real sources; the PDF renderer is the "no page" stand-in where the system lacks one (Wine).
DocumentSources DefaultDocumentSources();
extern DocumentSources DocumentSourceTable;

// The chain's text steps, after the pictures: the query snippet, else the plain text preview.
std::wstring BuildTextPreview(const std::wstring& path, uint64_t size);
