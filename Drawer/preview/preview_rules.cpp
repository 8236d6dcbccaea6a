/*
 * Calculates picture sizes, captions, archive rows, popup geometry and hover decisions from the
 * arguments alone, without touching windows or files. The layout functions get their scaling as
 * the px callback, so one set of 96 dpi lengths serves every resolution. FolderFaceLayout and
 * FolderRowsPainted share their lengths and must change together, or the rows painted no longer
 * match the height laid out.
 */
#include "Drawer/preview/preview_rules.h"

#include "Drawer/search/archive_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

bool OrientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// The scale is found on the turned sides but applied to the stored ones. A 1600 x 1200 picture of
// orientation 6 in a 400 x 400 box reports 1200 x 1600, gets the scale 400 / 1600 = 0.25 and is
// decoded at 400 x 300.
FitResult FitPictureToBox(uint32_t width, uint32_t height, int orientation, int boxWidth, int boxHeight) {
  FitResult fit;
  bool swap = OrientationSwapsSides(orientation);
  fit.reportedWidth = swap ? height : width;
  fit.reportedHeight = swap ? width : height;
  // Leaves before the divisions below; the target stays at its default of 1 x 1.
  if (width == 0 || height == 0) return fit;
  double s = std::min({static_cast<double>(boxHeight) / fit.reportedHeight,
                       static_cast<double>(boxWidth) / fit.reportedWidth, 1.0});
  // A box side of zero or less ends here, and the target becomes 1 x 1.
  if (!(s > 0)) s = 0;
  double tw = std::trunc(width * s), th = std::trunc(height * s);
  fit.targetWidth = static_cast<uint32_t>(std::max(1.0, tw));
  fit.targetHeight = static_cast<uint32_t>(std::max(1.0, th));
  return fit;
}

int RotateFlipForOrientation(int orientation) {
  // RotateNoneFlipNone 0, Rotate90FlipNone 1, Rotate180FlipNone 2, Rotate270FlipNone 3,
  // RotateNoneFlipX 4, Rotate90FlipX 5, Rotate180FlipX 6, Rotate270FlipX 7.
  static const int kTable[9] = {0, 0, 4, 2, 6, 5, 1, 7, 3};
  // The orientation is the index: 6 gives 1, a quarter turn clockwise, and 8 gives 3.
  return orientation >= 1 && orientation <= 8 ? kTable[orientation] : 0;
}

bool IsUsableThumbnail(uint32_t width, uint32_t height) { return width > 16 && height > 16; }

namespace {

// Unsigned decimal digits only; false for anything else or an overflow.
bool ParseUnsigned(const std::wstring& text, uint64_t& value) {
  // The largest 64-bit value has 20 digits, so a longer text is refused unread.
  if (text.empty() || text.size() > 20) return false;
  uint64_t v = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
    uint64_t digit = static_cast<uint64_t>(c - L'0');
    // Tested before the multiplication, so v * 10 + digit cannot wrap.
    if (v > (UINT64_MAX - digit) / 10) return false;
    v = v * 10 + digit;
  }
  value = v;
  return true;
}

}  // namespace

// Whole seconds, fractions dropped: 750000000 units are 75 s and read "1:15", 36610000000 are 3661
// s and read "1:01:01". Zero reads "0:00".
std::wstring MediaDurationText(uint64_t d) {
  wchar_t buffer[64];
  if (d >= 1 && d <= 9999999) {
    swprintf(buffer, 64, L"0:01");
    return buffer;
  }
  uint64_t s = d / 10000000ull;
  if (d < 36000000000ull) {
    swprintf(buffer, 64, L"%llu:%02llu", static_cast<unsigned long long>(s / 60),
             static_cast<unsigned long long>(s % 60));
  } else {
    swprintf(buffer, 64, L"%llu:%02llu:%02llu", static_cast<unsigned long long>(s / 3600),
             static_cast<unsigned long long>((s / 60) % 60), static_cast<unsigned long long>(s % 60));
  }
  return buffer;
}

// With "750000000", "128000" and "3 MB" the caption is "1:15 · 128 kbps · 3 MB". An empty duration
// is left out, but one that is no number shows as "0:00"; a bitrate below 1000 is left out.
std::wstring MediaCaption(const std::wstring& durationText, const std::wstring& bitrateText,
                          const std::wstring& sizeText) {
  std::wstring caption;
  uint64_t value = 0;
  if (!durationText.empty()) {
    if (!ParseUnsigned(durationText, value)) value = 0;
    caption += MediaDurationText(value) + L" \u00B7 ";
  }
  if (ParseUnsigned(bitrateText, value) && value >= 1000) {
    caption += std::to_wstring(static_cast<uint32_t>(std::min<uint64_t>(value / 1000, UINT32_MAX))) + L" kbps \u00B7 ";
  }
  return caption + sizeText;
}

// With "jpg" already listed, ".JPG; .heic,.jpg" adds only "heic". Empty items, as between two
// separators, are skipped.
void AppendDecoderExtensions(const std::wstring& text, std::vector<std::wstring>& list) {
  size_t start = 0;
  for (size_t guard = 0; guard <= text.size() && start <= text.size(); ++guard) {
    size_t end = text.find_first_of(L",;", start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring ext = text.substr(start, end - start);
    size_t a = ext.find_first_not_of(L" \t");
    size_t b = ext.find_last_not_of(L" \t");
    ext = a == std::wstring::npos ? L"" : ext.substr(a, b - a + 1);
    if (!ext.empty() && ext[0] == L'.') ext.erase(0, 1);
    for (wchar_t& c : ext) {
      if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    if (!ext.empty() && ext.size() <= 15 && std::find(list.begin(), list.end(), ext) == list.end()) {
      list.push_back(ext);
    }
    start = end + 1;
  }
}

namespace {

wchar_t LowerAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// Case decides only between otherwise equal names, so a set keeps both "A.txt" and "a.txt". A
// prefix sorts first, which puts "docs/" ahead of "docs/a.txt".
struct RowOrder {
  bool operator()(const std::wstring& a, const std::wstring& b) const {
    // As _wcsicmp in the C locale (ASCII letters folded to lower case), ties broken exactly.
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
      wchar_t x = LowerAscii(a[i]), y = LowerAscii(b[i]);
      if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
  }
};

}  // namespace

ArchivePeekRows BuildArchivePeekRows(const ArchiveListing& listing) {
  const std::vector<std::wstring>& firstNames = listing.firstNames;
  std::set<std::wstring, RowOrder> folders, files;
  size_t taken = std::min(firstNames.size(), kArchivePeekRowLimit);
  for (size_t i = 0; i < taken; ++i) {
    const std::wstring& name = firstNames[i];
    // Every slash yields a folder row, so "a/b/c.txt" gives "a/" and "a/b/" even when the archive
    // has no entries for them.
    for (size_t slash = name.find(L'/'); slash != std::wstring::npos; slash = name.find(L'/', slash + 1)) {
      folders.insert(name.substr(0, slash + 1));
    }
    if (!name.empty() && name.back() != L'/') files.insert(name);
  }
  std::set<std::wstring, RowOrder> merged(folders.begin(), folders.end());
  for (const std::wstring& f : files) {
    // A name that is also a folder is shown once, as the folder.
    if (!folders.count(f + L"/")) merged.insert(f);
  }
  ArchivePeekRows out;
  for (const std::wstring& row : merged) {
    // The derived folders can push the rows past the limit again; the last in sort order are
    // dropped.
    if (out.rows.size() >= kArchivePeekRowLimit) break;
    bool listed = listing.HasName(row);
    if (!listed && !row.empty() && row.back() == L'/') listed = listing.HasName(row.substr(0, row.size() - 1));
    out.rows.push_back(row);
    out.listed.push_back(listed ? 1 : 0);
  }
  // Counts the whole listing, not just the rows kept.
  out.entryCount = static_cast<int32_t>(std::min<size_t>(listing.DistinctCount(), INT32_MAX));
  return out;
}

int ArchiveFaceRows(int room, int rowCount) {
  return std::max(1, std::min(std::max(room, 1), rowCount));
}

// At 96 dpi with a bottom limit of 600, m is 580 and fit is 522 / 20 = 26. Ten rows and entries
// give a height of 240; forty of each show 26 rows and a more-line in 578.
ArchiveFace ArchiveFaceLayout(int bottomLimit, int rowCount, int entryCount, int (*px)(int)) {
  ArchiveFace face;
  int m = std::max(bottomLimit - px(8) - px(12), px(60));
  // The more-line's 18 are always set aside, so it never costs a row later.
  int fit = (m - px(12) - px(26) - px(2) - px(18)) / std::max(1, px(20));
  face.rows = ArchiveFaceRows(fit, rowCount);
  face.moreLine = face.rows < entryCount;
  face.height = std::min(m, px(12) + px(26) + px(20) * face.rows + (face.moreLine ? px(18) : 0) + px(2));
  return face;
}

// At 96 dpi with a limit of 500, 19 rows would fit and are cut to 16. Forty entries then give 16 *
// 24 + 24 + 12 + 20 = 440. An empty folder keeps the height of one row.
FolderFace FolderFaceLayout(int bottomLimit, int entries, int scroll, int (*px)(int)) {
  FolderFace face;
  face.fit = std::clamp((bottomLimit - px(8) - px(24) - px(12)) / std::max(1, px(24)), 0, 16);
  int remaining = std::max(0, entries - scroll);
  face.shown = std::min(face.fit, remaining);
  face.more = remaining > face.shown;
  face.height = px(24) * std::max(face.shown, 1) + px(24) + px(12) + (face.more ? px(20) : 0);
  return face;
}

int FolderRowsPainted(int h, int fit, int entries, int scroll, int (*px)(int)) {
  int remaining = std::max(0, entries - scroll);
  int rows = std::min({fit, std::max(0, (h - px(36)) / std::max(1, px(24))), remaining});
  // Once rows remain, the more-line needs 20 of the height too: at 276 with 11 entries, ten rows
  // fit at first, then nine.
  if (remaining > rows) rows = std::min({fit, std::max(0, (h - px(56)) / std::max(1, px(24))), remaining});
  return rows;
}

int PeekPopupTop(int anchorY, int height, int bottomLimit, int margin) {
  int top = anchorY;
  if (anchorY + height > bottomLimit) top = bottomLimit - height;
  // The margin wins over the bottom limit, so a popup that is too tall keeps its top in view.
  return std::max(top, margin);
}

// The popup is tested first, so a row beneath it cannot take the peek over. With a peek open on
// row 3, moving to that row's text keeps it, the text of row 4 closes it, and an eligible icon in
// row 4 opens a new one.
PeekHoverAction DecidePeekHover(const PeekHoverInputs& in) {
  if (in.peekOpen && in.inPopup) return in.peekKind == kPreviewFolder ? kPeekTrackPopup : kPeekClose;
  if (in.blocked || in.hoveredRow < 0) return in.peekOpen ? kPeekClose : kPeekKeep;
  if (in.rowPart == 0 && in.rowEligible) {
    return in.peekOpen && in.peekIndex == in.hoveredRow ? kPeekKeep : kPeekOpen;
  }
  return in.peekOpen && in.hoveredRow != in.peekIndex ? kPeekClose : kPeekKeep;
}
