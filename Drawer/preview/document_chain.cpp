#include <new>

#include "Drawer/core/access_time.h"
#include "Drawer/preview/document_caption.h"
#include "Drawer/preview/document_preview.h"
#include "Drawer/preview/document_sources.h"
#include "Drawer/preview/decode_client.h"
#include "Drawer/preview/office_previews.h"
#include "Drawer/preview/pdf_page.h"
#include "Drawer/preview/preview_files.h"
#include "Drawer/preview/preview_kind.h"
#include "Drawer/preview/psd_thumbnail.h"
#include "Drawer/preview/text_snippet.h"
#include "Drawer/preview/visual_sources.h"
#include "Drawer/search/document_text.h"
#include "Drawer/search/read_source_win.h"
#include "Drawer/search/work_stop.h"
#include "Drawer/search/zip_reader.h"
#include "common/ui_strings.h"
#include "common/utf.h"

namespace {

const uint64_t kMiB = 1024 * 1024;
const uint64_t kPdfMax = 64 * kMiB;
const uint64_t kDrawingMax = 64 * kMiB;
const uint64_t kEmbeddedPngMax = 48 * kMiB;
const uint64_t kTextSourceMax = 64 * kMiB;
const uint32_t kThumbnailLeast = 128;

// A source's bitmap counts only with both sides non-zero.
bool Take(PreviewResult& result, Gdiplus::Bitmap* bitmap, uint32_t width, uint32_t height) {
  if (!bitmap) return false;
  if (width == 0 || height == 0) {
    delete bitmap;
    return false;
  }
  result.image = bitmap;
  result.width = width;
  result.height = height;
  result.visual = true;
  result.trim = false;
  return true;
}

bool PdfStep(const PreviewRequest& request, PreviewResult& result) {
  HANDLE file = OpenForReadKeepAccessTime(request.path);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  bool done = false;
  char head[5];
  DWORD got = 0;
  // The signature first, so no other document is read whole for nothing.
  if (GetFileSizeEx(file, &size) && size.QuadPart > 5 && static_cast<uint64_t>(size.QuadPart) <= kPdfMax &&
      ReadFile(file, head, sizeof head, &got, nullptr) && got == sizeof head && memcmp(head, "%PDF-", 5) == 0) {
    const DWORD total = static_cast<DWORD>(size.QuadPart);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, total);
    unsigned char* bytes = memory ? static_cast<unsigned char*>(GlobalLock(memory)) : nullptr;
    DWORD have = 0;
    if (bytes) {
      memcpy(bytes, head, sizeof head);
      have = sizeof head;
    }
    while (bytes && have < total) {
      DWORD part = 0;
      if (!ReadFile(file, bytes + have, total - have, &part, nullptr) || part == 0) break;
      have += part;
    }
    if (bytes) GlobalUnlock(memory);
    if (bytes && have == total) {
      uint32_t w = 0, h = 0;
      Gdiplus::Bitmap* page = DocumentSourceTable.pdfFirstPage(memory, 2 * request.boxWidth, w, h);
      done = Take(result, page, w, h);
    } else if (memory) {
      GlobalFree(memory);
    }
  }
  CloseHandle(file);
  return done;
}

bool DrawingStep(const PreviewRequest& request, PreviewResult& result) {
  if (!DocumentSourceTable.isZipBasedCdr(request.path)) return false;
  ZipReader zip;
  if (!ReadFileIntoZip(request.path, kDrawingMax, zip)) return false;
  std::string png;
  if (!zip.ReadEntry("previews/thumbnail.png", kEmbeddedPngMax, png) &&
      !zip.ReadEntry("previews/page1.png", kEmbeddedPngMax, png)) {
    return false;
  }
  uint32_t w = 0, h = 0;
  Gdiplus::Bitmap* bitmap =
      HelperPictureBytesForBox(png.data(), png.size(), 2 * request.boxWidth, 2 * request.boxHeight, w, h);
  return Take(result, bitmap, w, h);
}

bool ThumbnailStep(const PreviewRequest& request, int width, int height, PreviewResult& result) {
  uint32_t w = 0, h = 0;
  bool ok = false;
  Gdiplus::Bitmap* bitmap = DocumentSourceTable.shellThumbnail(request.path, width, height, w, h, ok);
  if (bitmap && (!ok || w <= kThumbnailLeast || h <= kThumbnailLeast)) {
    delete bitmap;
    return false;
  }
  if (!Take(result, bitmap, w, h)) return false;
  result.trim = true;
  return true;
}

bool OfficeStep(OfficeSource source, const PreviewRequest& request, PreviewResult& result) {
  uint32_t w = 0, h = 0;
  Gdiplus::Bitmap* bitmap = source(request, 2 * request.boxWidth, 2 * request.boxHeight, w, h);
  return Take(result, bitmap, w, h);
}

bool PsdStep(const PreviewRequest& request, PreviewResult& result) {
  HANDLE file = OpenForReadKeepAccessTime(request.path);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool done = false;
  uint64_t size = 0, offset = 0;
  uint32_t length = 0;
  HandleSource source(file);
  if (HandleFileSize(file, size) && FindPsdThumbnail(source, size, offset, length)) {
    std::unique_ptr<unsigned char[]> jpeg(new (std::nothrow) unsigned char[length]);
    if (jpeg && source.ReadAt(offset, jpeg.get(), length)) {
      uint32_t w = 0, h = 0;
      Gdiplus::Bitmap* bitmap =
          HelperPictureBytesForBox(jpeg.get(), length, 2 * request.boxWidth, 2 * request.boxHeight, w, h);
      done = Take(result, bitmap, w, h);
    }
  }
  CloseHandle(file);
  return done;
}

void TextStep(const PreviewRequest& request, PreviewResult& result) {
  result.hits.clear();
  const bool sized = request.fileSize >= 1 && request.fileSize <= kTextSourceMax;
  if (!request.query.empty() && sized) {
    std::string utf8;
    if (ExtractDocumentText(request.path, utf8, false)) {
      std::wstring T = Utf8ToWide(utf8.data(), utf8.size());
      BuildQuerySnippet(T, request.query, result.text, result.hits);
    }
  }
  if (result.text.empty()) result.text = BuildTextPreview(request.path, request.fileSize);
}

}  // namespace

DocumentSources DefaultDocumentSources() {
  DocumentSources s;
  s.pdfFirstPage = SystemHasPdfRenderer() ? RenderPdfFirstPage : NoPdfPage;
  s.isZipBasedCdr = IsZipBasedCdr;
  s.shellThumbnail = LoadShellThumbnail;
  s.workbook = RenderXlsxPreview;
  s.table = ReadDelimitedTable;
  s.wordPage = RenderDocxPagePreview;
  s.slide = RenderPptxSketch;
  return s;
}

DocumentSources DocumentSourceTable = DefaultDocumentSources();

std::wstring BuildTextPreview(const std::wstring& path, uint64_t size) {
  if (size < 1 || size > kTextSourceMax) return std::wstring();
  std::string utf8;
  if (!ExtractDocumentText(path, utf8, false)) return std::wstring();
  return TextPreviewFromUtf8(utf8);
}

// Runs its own OLE apartment around the picture steps (nested inside the worker's when it has one);
// the Photoshop and text steps come after OleUninitialize.
void BuildDocumentPreview(const PreviewRequest& request, PreviewResult& result) {
  const HRESULT ole = OleInitialize(nullptr);
  const int bw = request.boxWidth, bh = request.boxHeight;
  // A worker whose peek moved on stops between the sources (and inside the long readers).
  bool visual = false;
  for (int step = 0; step < 8 && !visual && !WorkStopped(); ++step) {
    switch (step) {
      case 0: visual = PdfStep(request, result); break;
      case 1: visual = DrawingStep(request, result); break;
      case 2: visual = ThumbnailStep(request, 2 * bw, 2 * bh, result); break;
      case 3: visual = OfficeStep(DocumentSourceTable.workbook, request, result); break;
      case 4: visual = OfficeStep(DocumentSourceTable.table, request, result); break;
      case 5: visual = OfficeStep(DocumentSourceTable.wordPage, request, result); break;
      case 6: visual = OfficeStep(DocumentSourceTable.slide, request, result); break;
      default: visual = ThumbnailStep(request, bw, bh, result); break;
    }
  }
  if (!visual) {
    result.visual = false;
    result.trim = false;
  }
  result.caption = DocumentCaption(request.path, request.fileSize, Localize);
  if (SUCCEEDED(ole)) OleUninitialize();
  if (visual || WorkStopped()) return;
  if (PsdStep(request, result) || WorkStopped()) return;
  TextStep(request, result);
}
