/*
 * Runs the peek, a popup that previews the row under the pointer. TrackHoverForPeek turns the
 * cursor position into a decision, OpenPeek fills the shared PeekState from a row, and ResetPeek
 * empties it again; a non-empty PeekFolder is what makes the peek open. Folders and archives are
 * listed at once, while picture, media and document cards come from the cache or from a worker
 * whose answer arrives in AdoptPreviewResult. Opening and closing both raise the request number,
 * so an answer to an earlier peek is recognized and dropped. The hit tests read the rectangles in
 * PeekHits and may themselves close a peek whose row is gone.
 */
#include <windows.h>

#include <algorithm>

#include "Drawer/core/file_system.h"
#include "Drawer/core/app_main.h"
#include "Drawer/core/access_time.h"
#include "Drawer/core/browse.h"
#include "Drawer/core/file_types.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drop_target.h"
#include "Drawer/core/locations.h"
#include "Drawer/core/panel_animation.h"
#include "Drawer/core/text_helpers.h"
#include "Drawer/core/visible_items.h"
#include "Drawer/preview/image_decode.h"
#include "Drawer/preview/peek_hits.h"
#include "Drawer/preview/peek_popup.h"
#include "Drawer/preview/peek_texts.h"
#include "Drawer/preview/preview_cache.h"
#include "Drawer/preview/preview_kind.h"
#include "Drawer/preview/preview_rules.h"
#include "Drawer/preview/preview_worker.h"
#include "Drawer/search/archive_file.h"
#include "Drawer/search/read_source_win.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/panel_body_inputs.h"
#include "Drawer/window/panel_window.h"
#include "Drawer/window/pointer_input.h"
#include "Drawer/window/posted_records.h"
#include "common/ui_strings.h"
#include "common/usage.h"

// Rectangles are in client coordinates of the main window. The rows, icons and names are indexed
// by position on screen, from 0 at the top, whereas nameTruncated is indexed by entry, with the
// scroll offset included.
PeekHitRecord PeekHits;

namespace {

using Gdiplus::DllExports::GdipCloneImage;
using Gdiplus::DllExports::GdipDisposeImage;
using Gdiplus::DllExports::GdipGetImageHeight;
using Gdiplus::DllExports::GdipGetImageWidth;


// Also installed as the cache's disposer, so the peek and the cache give up their pictures in the
// same way.
void DisposeImage(void* image) {
  if (image) GdipDisposeImage(static_cast<Gdiplus::GpImage*>(image));
}

// The peek and the cache each own a separate image; sharing one pointer would have both dispose
// it.
void* CloneImage(void* image) {
  Gdiplus::GpImage* copy = nullptr;
  if (!image || GdipCloneImage(static_cast<Gdiplus::GpImage*>(image), &copy) != Gdiplus::Ok) return nullptr;
  return copy;
}

// The pixels of a 32 bpp picture.
uint64_t ImageBytes(void* image) {
  UINT w = 0, h = 0;
  if (!image || GdipGetImageWidth(static_cast<Gdiplus::GpImage*>(image), &w) != Gdiplus::Ok ||
      GdipGetImageHeight(static_cast<Gdiplus::GpImage*>(image), &h) != Gdiplus::Ok) {
    return 0;
  }
  // Widened before multiplying so that large sides cannot overflow 32 bits: 520 by 400 gives
  // 832,000 bytes.
  return static_cast<uint64_t>(w) * h * 4;
}

bool IsOpen() { return !PeekFolder.empty(); }

// The right and bottom edges are outside, so two rectangles that share an edge never both claim a
// point.
bool InRect(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
bool EmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// From 96 DPI units to the panel's: 260 becomes 390 at 144 DPI.
int Scaled(int v) { return MulDiv(v, PanelMetrics.Dpi, 96); }

// Makes every answer still under way stale, as AdoptPreviewResult accepts only the current number.
void BumpRequest() {
  ++PeekState.requestId;
  SetCurrentPreviewRequest(PeekState.requestId);
}

// Size and last-write time of a file; both 0 when they cannot be read.
void ReadFileKey(const std::wstring& path, uint64_t& size, uint64_t& time) {
  // Size and time are part of the cache key, so a file that was rewritten misses its old entry.
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!PathAttributesEx(path, &data)) {
    size = time = 0;
    return;
  }
  size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  time = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

bool IsVirtualRow(const std::wstring& path) {
  return WideCompareNoCase(path, L"::QuickAccess") == 0 || WideCompareNoCase(path, L"::SectionRule") == 0;
}

// Lists the archive into the peek and the cache; false when it cannot be read.
bool ListArchivePeek(uint64_t size, uint64_t time) {
  HANDLE file = OpenForReadKeepAccessTime(PeekState.path);
  if (file == INVALID_HANDLE_VALUE) return false;
  ArchiveListing listing;
  listing.firstOnly = true;
  bool ok = false;
  {
    // The source and the archive work on the open handle, so this inner block ends their lives
    // before CloseHandle.
    HandleSource source(file);
    uint64_t bytes = 0;
    ArchiveFile archive;
    archive.file = &source;
    if (HandleFileSize(file, bytes) && bytes > 0) {
      archive.size = bytes;
      size_t dot = FindExtensionDot(PeekState.path);
      // The extension is passed as a pointer into PeekState.path, so the path must not change
      // during this call. It is null for a name without one.
      ok = archive.ListEntries(listing, dot == std::wstring::npos ? nullptr : PeekState.path.c_str() + dot);
    }
  }
  CloseHandle(file);
  if (!ok) return false;
  ArchivePeekRows rows = BuildArchivePeekRows(listing);
  // Copied here because the same vectors are moved into the cache entry further down.
  PeekState.archiveEntries = rows.rows;
  PeekState.archiveEntryListed = rows.listed;
  PeekState.archiveEntryCount = rows.entryCount;
  PeekState.caption = ArchiveCaption(rows.entryCount, size, Localize);
  PreviewCacheEntry entry;
  entry.path = PeekState.path;
  entry.lastWriteTime = time;
  entry.fileSize = size;
  entry.kind = kPreviewArchive;
  entry.caption = PeekState.caption;
  entry.archiveEntries = std::move(rows.rows);
  entry.archiveEntryListed = std::move(rows.listed);
  entry.archiveEntryCount = rows.entryCount;
  StorePreviewCache(std::move(entry));
  return true;
}

// Relies on OpenPeek having set the path, the query and a fresh request number, all of which go
// into the request.
void OpenCardPeek(int32_t kind) {
  ResetPreview();
  int boxW = Scaled(260);
  // The height is worked out before the width is doubled. At 96 DPI a picture gets 260 wide by the
  // panel's height less 16, at least 60; the other kinds get 520 by 520.
  int boxH = kind == kPreviewImage ? std::max(PanelPlacement.H - Scaled(16), Scaled(60)) : 2 * boxW;
  if (kind != kPreviewImage) boxW = 2 * boxW;
  uint64_t size = 0, time = 0;
  ReadFileKey(PeekState.path, size, time);
  // The box and the query belong to the key because the same file gives another result for another
  // size or another highlighted text.
  if (PreviewCacheEntry* hit = FindPreviewCache(PeekState.path, time, size, kind, boxW, boxH, PeekState.highlightQuery)) {
    // A copy, so the card does not depend on how long the cache keeps its entry. The serial comes
    // along to mark it as the same picture as before.
    PeekState.image = CloneImage(hit->image);
    PeekState.imageSerial = PeekState.image ? hit->imageSerial : 0;
    PeekState.width = hit->width;
    PeekState.height = hit->height;
    PeekState.caption = hit->caption;
    PeekState.text = hit->text;
    PeekState.hits = hit->hits;
    PeekState.textMode = hit->textMode;
    PeekState.trim = hit->trim;
    return;
  }
  PeekState.width = PeekState.height = 0;
  // Only the header: the card can be laid out before the worker answers.
  if (kind == kPreviewImage) ReadImagePixelSize(PeekState.path, PeekState.width, PeekState.height);
  PeekState.caption.clear();
  PeekState.text.clear();
  PeekState.hits.clear();
  PeekState.textMode = false;
  auto* request = new PreviewRequest();
  request->path = PeekState.path;
  request->boxWidth = boxW;
  request->boxHeight = boxH;
  request->fileSize = size;
  request->lastWriteTime = time;
  request->requestId = PeekState.requestId;
  request->kind = kind;
  request->query = PeekState.highlightQuery;
  StartPreviewWork(request);
}

bool RowHasPeek(const std::wstring& path) {
  if (path.empty() || IsVirtualRow(path)) return false;
  DWORD attributes = PathAttributes(path);
  // The first test is needed: INVALID_FILE_ATTRIBUTES has all bits set, so a missing path would
  // otherwise pass for a folder.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
  return ClassifyPreviewKind(path) != kPreviewNone;
}

}  // namespace

// Copies the pixels into a new bitmap that is independent of the source, which stays the caller's.
// Returns null for no picture, an empty one or a failure.
void* FlatPictureCopy(Gdiplus::Bitmap* picture) {
  using namespace Gdiplus::DllExports;
  if (!picture) return nullptr;
  UINT w = picture->GetWidth(), h = picture->GetHeight();
  if (w == 0 || h == 0) return nullptr;
  Gdiplus::Rect all(0, 0, static_cast<INT>(w), static_cast<INT>(h));
  Gdiplus::BitmapData from;
  // Locking as 32 bpp ARGB has GDI+ convert any other format, so both sides of the copy use 4
  // bytes a pixel.
  if (picture->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &from) != Gdiplus::Ok) return nullptr;
  Gdiplus::GpBitmap* copy = nullptr;
  Gdiplus::BitmapData to;
  if (GdipCreateBitmapFromScan0(static_cast<INT>(w), static_cast<INT>(h), 0, PixelFormat32bppARGB, nullptr, &copy) ==
          Gdiplus::Ok &&
      copy) {
    if (GdipBitmapLockBits(copy, &all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &to) == Gdiplus::Ok) {
      for (UINT y = 0; y < h; ++y) {
        // Goes row by row because the two strides may differ; only the pixels are copied, 1200
        // bytes for a width of 300.
        memcpy(static_cast<BYTE*>(to.Scan0) + static_cast<size_t>(y) * to.Stride,
               static_cast<const BYTE*>(from.Scan0) + static_cast<size_t>(y) * from.Stride, static_cast<size_t>(w) * 4);
      }
      GdipBitmapUnlockBits(copy, &to);
    } else {
      // A bitmap that could not be locked never received its pixels, so it is dropped rather than
      // returned.
      GdipDisposeImage(copy);
      copy = nullptr;
    }
  }
  picture->UnlockBits(&from);
  return copy;
}

// Clears the rectangles but keeps the record of cut-off names, which is indexed by entry and so
// does not depend on where rows are drawn.
void ClearPeekFrameHits() {
  std::vector<uint8_t> keep = std::move(PeekHits.nameTruncated);
  PeekHits = PeekHitRecord();
  PeekHits.nameTruncated = std::move(keep);
}

// Drops the picture, the caption and the archive rows only. The text, its hits, the text mode and
// the size stay; ResetPeek and OpenCardPeek set those themselves.
void ResetPreview() {
  DisposeImage(PeekState.image);
  PeekState.image = nullptr;
  PeekState.imageSerial = 0;
  PeekState.caption.clear();
  PeekState.trim = false;
  PeekState.archiveEntries.clear();
  PeekState.archiveEntryListed.clear();
  PeekState.archiveEntryCount = 0;
}

int PeekKind() { return IsOpen() ? PeekState.kind : 0; }

void ResetPeek() {
  // Comes first so that a worker still busy with this peek can no longer deliver into it.
  BumpRequest();
  PeekFolder.clear();
  PeekState.path.clear();
  PeekState.text.clear();
  PeekState.highlightQuery.clear();
  PeekState.listingFilter.clear();
  PeekState.width = PeekState.height = 0;
  PeekEntries.clear();
  PeekBackStack.clear();
  PeekState.index = -1;
  PeekState.visibleRows = 0;
  PeekState.scroll = 0;
  PeekState.hoveredRow = -1;
  PeekState.hoveredButton = -1;
  // -2 is what HitTestPeekRow answers outside the popup; -1 would mean a press inside it that hit
  // no row.
  PointerState.PressedPeekRow = -2;
  PointerState.PeekPressOnIcon = false;
  PointerState.PressedPeekButton = -1;
  PeekHits = PeekHitRecord();
  PeekState.placed = false;
  PeekState.kind = kPreviewNone;
  PeekState.hits.clear();
  PeekState.textMode = false;
  // Once the peek was closed, opening the same file counts as a new use.
  PeekState.lastCountedPath.clear();
  ResetPreview();
  ClearRowSelection();
}

// Replaces whatever peek was open. It can also end with the peek closed, when the row has nothing
// to show or its archive cannot be listed.
void OpenPeek(int row) {
  // Set before the first entry can be stored, as the cache is filled only for an open peek.
  if (!PreviewCache.disposeImage) PreviewCache.disposeImage = DisposeImage;
  BumpRequest();
  ResetPreview();
  SelectOnlyRow(row);
  PeekState.index = row;
  PeekState.path = VisibleEntryPath(row);
  PeekState.anchorTab = CurrentTab;
  PeekState.anchorFolder = BrowsePath;
  PeekBackStack.clear();
  PeekState.placed = false;
  PeekHits = PeekHitRecord();
  // Mode 2 uses the query both to highlight and to filter, mode 1 only to filter, and other modes
  // leave both empty.
  PeekState.highlightQuery = SearchMode == 2 ? QueryText : L"";
  PeekState.listingFilter = SearchMode == 1 || SearchMode == 2 ? QueryText : L"";
  // A reference, not a copy: ResetPeek empties it, so each call to ResetPeek below is followed by
  // a return.
  const std::wstring& path = PeekState.path;
  int32_t kind = kPreviewNone;
  if (!path.empty() && !IsVirtualRow(path)) kind = IsRealDirectory(path) ? kPreviewFolder : ClassifyPreviewKind(path);
  if (kind == kPreviewNone) {
    // Nothing to show: a closed peek rather than an empty popup.
    ResetPeek();
    return;
  }
  PeekState.kind = kind;
  // Set for files as well as folders, since this is what IsOpen tests.
  PeekFolder = path;
  PeekState.scroll = 0;
  PeekState.hoveredRow = -1;
  if (kind == kPreviewFolder) {
    ListLocation(PeekFolder, PeekEntries);
    // Leaves before the usage count at the end, so only files are counted.
    return;
  }
  PeekEntries.clear();
  PeekState.visibleRows = 0;
  if (kind == kPreviewArchive) {
    uint64_t size = 0, time = 0;
    ReadFileKey(path, size, time);
    // No box and no query, as the list of entries depends on neither.
    if (PreviewCacheEntry* hit = FindPreviewCache(path, time, size, kPreviewArchive, 0, 0, L"")) {
      PeekState.archiveEntries = hit->archiveEntries;
      PeekState.archiveEntryListed = hit->archiveEntryListed;
      PeekState.archiveEntryCount = hit->archiveEntryCount;
      PeekState.caption = hit->caption;
    } else if (!ListArchivePeek(size, time)) {
      ResetPeek();
      return;
    }
  } else {
    OpenCardPeek(kind);
  }
  // Opening the same file again without a close in between is counted once.
  if (PeekState.path != PeekState.lastCountedPath) {
    PeekState.lastCountedPath = PeekState.path;
    AddUsage(UsagePeek, 1);
  }
}

// Answers an entry index, or -1 inside the popup but on no row, -2 outside it or with no peek
// open, and -3 on the back button. It closes the peek when its row is no longer shown, so callers
// must not rely on an open state read earlier.
int HitTestPeekRow(int x, int y) {
  if (!IsOpen()) return -2;
  if (!IsAnchorEntryShown()) {
    ResetPeek();
    return -2;
  }
  if (!InRect(PeekHits.popup, x, y)) return -2;
  if (!EmptyRect(PeekHits.back) && InRect(PeekHits.back, x, y)) return -3;
  for (size_t i = 0; i < PeekHits.rows.size(); ++i) {
    // With a scroll of 5, a point in the third rectangle is entry 7.
    if (InRect(PeekHits.rows[i], x, y)) return PeekState.scroll + static_cast<int>(i);
  }
  return -1;
}

// Answers 0 or 1 for a button and -1 for none. Buttons count only in the folder first peeked at,
// before anything is on the back stack. Like the row test, it can close the peek.
int HitTestPeekButton(int x, int y) {
  if (!IsOpen()) return -1;
  if (!IsAnchorEntryShown()) {
    ResetPeek();
    return -1;
  }
  if (PeekState.kind != kPreviewFolder || !PeekBackStack.empty()) return -1;
  for (int b = 0; b < 2; ++b) {
    if (!EmptyRect(PeekHits.buttons[b]) && InRect(PeekHits.buttons[b], x, y)) return b;
  }
  return -1;
}

// 0 is the icon, 1 the name, 2 the rest of a row and -1 no row. The icons and names are tested
// first, or the row around them would claim the point.
int PeekRowBoxAt(int x, int y) {
  for (size_t i = 0; i < PeekHits.rows.size(); ++i) {
    if (i < PeekHits.icons.size() && InRect(PeekHits.icons[i], x, y)) return 0;
    if (i < PeekHits.names.size() && InRect(PeekHits.names[i], x, y)) return 1;
  }
  for (const RECT& r : PeekHits.rows) {
    if (InRect(r, x, y)) return 2;
  }
  return -1;
}

bool PeekEmptyFolderAt(int x, int y) { return !EmptyRect(PeekHits.emptyFolder) && InRect(PeekHits.emptyFolder, x, y); }
bool PeekBackStackEmpty() { return PeekBackStack.empty(); }
bool PeekAnchorShown() { return IsOpen() && IsAnchorEntryShown(); }
int PeekAnchorRow() { return IsOpen() ? PeekState.index : -1; }

// Takes an entry index as HitTestPeekRow gives it; its negative answers yield false.
bool PeekNameCut(int entry) {
  return entry >= 0 && static_cast<size_t>(entry) < PeekHits.nameTruncated.size() && PeekHits.nameTruncated[entry];
}

std::wstring PeekEntryPath(int entry) {
  return entry >= 0 && static_cast<size_t>(entry) < PeekEntries.size() ? PeekEntries[entry] : L"";
}

std::wstring PeekFolderPath() { return PeekFolder; }

void ScrollPeekBy(int rows) {
  // With 30 entries and 12 visible the limit is 18, so scrolling by 5 from 15 stops at 18. A list
  // that fits gives 0.
  int most = std::max(0, static_cast<int>(PeekEntries.size()) - PeekState.visibleRows);
  PeekState.scroll = std::clamp(PeekState.scroll + rows, 0, most);
}

void ClearPeekHover() {
  PeekState.hoveredRow = -1;
  PeekState.hoveredButton = -1;
}

// Answers whether the panel needs repainting. It also clears the hover of the panel behind, so
// only one of the two is highlighted.
bool UpdatePeekHover(int x, int y) {
  int row = HitTestPeekRow(x, y);
  // The back button keeps its own value so that it can be highlighted; being outside and being on
  // no row are treated alike.
  if (row < 0 && row != -3) row = -1;
  int button = HitTestPeekButton(x, y);
  HoverRecord& h = HoverState;
  bool repaint = true;
  if (row == PeekState.hoveredRow && button == PeekState.hoveredButton && h.hoveredTab == -1 && h.hoveredRow == -1) {
    // Nothing changed in the popup, but a highlight of the panel that is about to be cleared must
    // still vanish from the screen.
    repaint = h.inBody || h.inSubHeader || h.onOpenFolderButton;
  }
  PeekState.hoveredButton = button;
  PeekState.hoveredRow = row;
  h.hoveredTab = -1;
  h.hoveredRow = -1;
  h.inBody = h.inSubHeader = h.onOpenFolderButton = false;
  return repaint;
}

void TrackHoverForPeek() {
  POINT pt;
  if (!MainWindow || !GetCursorPos(&pt) || !ScreenToClient(MainWindow, &pt)) return;
  HoverState.lastX = pt.x;
  HoverState.lastY = pt.y;
  PeekHoverInputs in;
  in.peekOpen = IsOpen();
  in.peekKind = PeekState.kind;
  in.peekIndex = PeekState.index;
  in.inPopup = in.peekOpen && HitTestPeekRow(pt.x, pt.y) != -2;
  in.peekOpen = IsOpen();  // the hit test closes a peek whose row is gone
  // Over a folder popup the pointer belongs to the popup's rows and UpdatePeekHover handles it;
  // over a card the panel's own hover still follows.
  if (!in.inPopup || in.peekKind != kPreviewFolder) UpdateHoverState(pt.x, pt.y);
  in.blocked = PanelAnimation.DrawerReveal <= 0.5 || RenameMode || HistoryDropdownOpen || MenuOpen || DragOutActive;
  in.hoveredRow = HoverState.hoveredRow;
  int row = -1;
  in.rowPart = in.inPopup ? -1 : RowPartAtPoint(pt.x, pt.y, &row);
  // RowHasPeek asks the file system, so it runs only for an unblocked row that is hovered and not
  // already peeked at.
  if (in.rowPart == 0 && row == in.hoveredRow && !in.blocked && !(in.peekOpen && in.peekIndex == row)) {
    in.rowEligible = RowHasPeek(VisibleEntryPath(row));
  } else if (in.rowPart == 0 && in.peekOpen && in.peekIndex == row) {
    // The peek's own row needs no second look at the disk.
    in.rowEligible = true;
  }
  switch (DecidePeekHover(in)) {
    case kPeekTrackPopup:
      if (UpdatePeekHover(pt.x, pt.y)) RenderPanel();
      break;
    case kPeekClose:
      ResetPeek();
      RenderPanel();
      break;
    case kPeekOpen:
      OpenPeek(in.hoveredRow);
      RenderPanel();
      break;
    case kPeekKeep:
      break;
  }
}

// Takes over the record: each path out of here frees it, so the picture and strings must be copied
// first.
void AdoptPreviewResult(uint64_t requestId, AdoptedRecord& record) {
  auto* result = static_cast<PreviewResult*>(record.record);
  bool card = PeekState.kind == kPreviewImage || PeekState.kind == kPreviewMedia || PeekState.kind == kPreviewDocument;
  // An answer is dropped when the peek has closed, moved on or now shows a folder or an archive.
  if (!result || requestId != PeekState.requestId || !IsOpen() || !card) {
    record.Free();
    return;
  }
  ResetPreview();
  PeekState.textMode = !result->visual;
  PeekState.text = result->text;
  PeekState.hits = result->hits;
  PeekState.image = FlatPictureCopy(result->image);
  if (PeekState.image) {
    // A card laid out from the header for another size than the one drawn is laid out again.
    if (PeekState.kind == kPreviewImage && (PeekState.width != result->width || PeekState.height != result->height)) {
      PeekState.placed = false;
    }
    // Counts from 1, leaving 0 to mean no picture, so each newly adopted picture can be told from
    // the one before.
    static uint64_t lastSerial = 0;
    PeekState.imageSerial = ++lastSerial;
    PeekState.trim = result->trim;
    PeekState.width = result->width;
    PeekState.height = result->height;
    if (!result->caption.empty()) {
      PeekState.caption = result->caption;
    } else {
      wchar_t caption[160];
      wsprintfW(caption, L"%u \u00D7 %u \u00B7 %s", result->width, result->height,
                FormatByteSize(result->fileSize).c_str());
      PeekState.caption = caption;
    }
  } else {
    // A card laid out from the header's size takes the failure card's.
    if (PeekState.width || PeekState.height) PeekState.placed = false;
    PeekState.width = PeekState.height = 0;
    if (PeekState.textMode) {
      // A card of text has no picture by design, so it gets the result's caption rather than a
      // failure text.
      PeekState.caption = result->caption;
    } else {
      PeekState.caption = PeekFailureText(PeekState.kind, Localize, result->tooLarge, result->helperEnded);
    }
  }
  if (!PeekState.image && result->unreadable) {
    // Tried again on the next peek: the file may read once its writer lets it go, with no new time.
    record.Free();
    return;
  }
  // The matching request number means the path and query in PeekState are still those the worker
  // was given, so they can be joined with the result's box, size and time to form the key.
  PreviewCacheEntry entry;
  entry.path = PeekState.path;
  entry.lastWriteTime = result->lastWriteTime;
  entry.fileSize = result->fileSize;
  entry.kind = result->kind;
  entry.boxWidth = result->boxWidth;
  entry.boxHeight = result->boxHeight;
  entry.image = CloneImage(PeekState.image);
  entry.imageSerial = entry.image ? PeekState.imageSerial : 0;
  // Measured on the cache's own copy, so an entry whose copy failed counts 0 bytes.
  entry.imageBytes = ImageBytes(entry.image);
  entry.width = PeekState.width;
  entry.height = PeekState.height;
  entry.caption = PeekState.caption;
  entry.text = PeekState.text;
  entry.query = PeekState.highlightQuery;
  entry.hits = PeekState.hits;
  entry.textMode = PeekState.textMode;
  entry.trim = PeekState.trim;
  // Failures are stored too, unless the file was unreadable, so a picture that is too large is not
  // tried again while its key stays the same.
  StorePreviewCache(std::move(entry));
  record.Free();
}
