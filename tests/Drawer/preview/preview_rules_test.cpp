// The previews' plain rules: fitting, orientations, captions, decoder lists, archive rows, popup
// face sizes, hover decisions and the kind of a file.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Drawer/preview/preview_kind_rules.h"
#include "Drawer/preview/preview_rules.h"
#include "Drawer/search/archive_file.h"

namespace {

// Pins the pure decisions behind the previews with literal inputs and results, mostly as tables of
// cases. Sizes, captions, rows, hover actions and file kinds are computed from arguments alone, so
// no window, decoder or real archive is needed. Layout functions take their scaling as a function,
// and file classification takes its system lookups the same way, which lets the tests pass simple
// substitutes. The classification substitutes read globals that a test may change between calls.
int Unscaled(int v) { return v; }
// Acts as a 200 percent display: every fixed measure of a layout doubles.
int Doubled(int v) { return v * 2; }

// The target size is in the stored, unturned sides, while the reported size is the one the viewer
// sees. For 4000x3000 with orientation 6, the turned picture is 3000x4000 and its width limits:
// 260/3000 gives 260x346.67. Cut to whole pixels and turned back, the target is 346x260, and
// 3000x4000 is reported.
TEST(PreviewFit, TableOfPicturesAndBoxes) {
  struct Case {
    uint32_t w, h;
    int orientation, boxW, boxH;
    uint32_t tw, th, rw, rh;
  } cases[] = {
      {100, 50, 1, 260, 700, 100, 50, 100, 50},          // smaller than the box: not enlarged
      {1000, 500, 1, 260, 700, 260, 130, 1000, 500},     // the width limits
      {500, 1000, 1, 260, 100, 50, 100, 500, 1000},      // the height limits
      {1, 10000, 1, 260, 100, 1, 100, 1, 10000},           // never 0 pixels wide
      {4000, 3000, 6, 260, 700, 346, 260, 3000, 4000},   // turned: fitted by its oriented size
      {4000, 3000, 8, 520, 520, 520, 390, 3000, 4000},
      {4000, 3000, 3, 260, 700, 260, 195, 4000, 3000},   // 180 degrees keeps the sides
      {6000, 4000, 1, 260, 784, 260, 173, 6000, 4000},   // a 24-megapixel photo
  };
  for (const Case& c : cases) {
    FitResult f = FitPictureToBox(c.w, c.h, c.orientation, c.boxW, c.boxH);
    EXPECT_EQ(f.targetWidth, c.tw) << c.w << "x" << c.h << " o" << c.orientation;
    EXPECT_EQ(f.targetHeight, c.th) << c.w << "x" << c.h << " o" << c.orientation;
    EXPECT_EQ(f.reportedWidth, c.rw);
    EXPECT_EQ(f.reportedHeight, c.rh);
  }
}

TEST(PreviewFit, OrientationTurnsAndFlips) {
  // GDI+ RotateFlipType: 0 none, 1 Rotate90, 2 Rotate180, 3 Rotate270, 4 FlipX, 5 Rotate90FlipX,
  // 6 Rotate180FlipX, 7 Rotate270FlipX.
  const int expected[] = {0, 0, 4, 2, 6, 5, 1, 7, 3, 0};
  // The index is the EXIF orientation. 0 and 9 lie outside its range of 1 to 8 and must give no
  // turn.
  for (int o = 0; o <= 9; ++o) EXPECT_EQ(RotateFlipForOrientation(o), expected[o]) << o;
  // Orientations 5 to 8 include a quarter turn, so width and height trade places; 1 to 4 keep
  // them.
  for (int o = 1; o <= 8; ++o) EXPECT_EQ(OrientationSwapsSides(o), o >= 5) << o;
}

// Both sides must exceed 16, so one long side does not rescue a thumbnail.
TEST(PreviewFit, ThumbnailsOfSixteenPixelsOrLessAreNone) {
  EXPECT_FALSE(IsUsableThumbnail(1, 1));  // Wine's answer for any file
  EXPECT_FALSE(IsUsableThumbnail(16, 256));
  EXPECT_FALSE(IsUsableThumbnail(256, 16));
  EXPECT_TRUE(IsUsableThumbnail(17, 17));
}

// Durations come as text in units of 100 ns: 300000000 is 30 seconds. Fractions are cut, so
// 3599.999 seconds stays 59:59, but a nonzero time below one second shows as 0:01. An empty
// duration drops its part, while unreadable text such as "x" gives 0:00. Bitrates are cut to whole
// kbps, 320999 becoming 320.
TEST(MediaCaption, DurationBitrateAndSize) {
  struct Case {
    const wchar_t* duration;
    const wchar_t* bitrate;
    const wchar_t* expected;
  } cases[] = {
      {L"", L"", L"1.0 MB"},
      {L"300000000", L"128000", L"0:30 \u00B7 128 kbps \u00B7 1.0 MB"},
      {L"5000000", L"", L"0:01 \u00B7 1.0 MB"},               // half a second shows as one
      {L"0", L"", L"0:00 \u00B7 1.0 MB"},
      {L"35999990000", L"", L"59:59 \u00B7 1.0 MB"},
      {L"36000000000", L"", L"1:00:00 \u00B7 1.0 MB"},
      {L"45296000000000", L"999", L"1258:13:20 \u00B7 1.0 MB"},  // a bitrate under 1 kbps is left out
      {L"x", L"320999", L"0:00 \u00B7 320 kbps \u00B7 1.0 MB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MediaCaption(c.duration, c.bitrate, L"1.0 MB"), c.expected) << c.duration << " " << c.bitrate;
  }
}

// New extensions are appended in lower case without their dot, after those already in the list.
// The repeated .JPG, the empty pieces and the lone dot are dropped. The 16-letter extension is
// dropped too, while the one of 15 letters is kept.
TEST(DecoderExtensions, SplitOnCommasAndSemicolons) {
  std::vector<std::wstring> list = {L"jpg", L"png"};
  AppendDecoderExtensions(L".HEIC,.heif;.avif; .JPG,,.;.abcdefghijklmnop,.abcdefghijklmno", list);
  std::vector<std::wstring> expected = {L"jpg", L"png", L"heic", L"heif", L"avif", L"abcdefghijklmno"};
  EXPECT_EQ(list, expected);
}

// Feeds the names through AddEntry in the given order, which matters when firstOnly is set.
ArchivePeekRows Rows(const std::vector<std::wstring>& names, bool firstOnly = false) {
  ArchiveListing listing;
  listing.firstOnly = firstOnly;
  for (const std::wstring& n : names) listing.AddEntry(n);
  return BuildArchivePeekRows(listing);
}

TEST(ArchivePeekRows, ParentFoldersAreMadeUpAndNotListed) {
  ArchivePeekRows r = Rows({L"a/b/c.txt"});
  EXPECT_EQ(r.rows, (std::vector<std::wstring>{L"a/", L"a/b/", L"a/b/c.txt"}));
  // The flag is 0 for the two folders derived from the path and 1 for the name the archive really
  // holds; entryCount leaves the derived ones out.
  EXPECT_EQ(r.listed, (std::vector<uint8_t>{0, 0, 1}));
  EXPECT_EQ(r.entryCount, 1);
}

// Order ignores case, so Zeta.txt comes last and docs/A.txt precedes docs/b.txt. The plain name
// "img" merges with the folder implied by "img/x.png" into one row, "img/", which counts as
// listed.
TEST(ArchivePeekRows, FoldersAndFilesInterleaveByNameAndAFileNamedAsAFolderIsShownOnce) {
  ArchivePeekRows r = Rows({L"docs/", L"Zeta.txt", L"docs/b.txt", L"alpha.txt", L"docs/A.txt", L"img", L"img/x.png"});
  EXPECT_EQ(r.rows, (std::vector<std::wstring>{L"alpha.txt", L"docs/", L"docs/A.txt", L"docs/b.txt", L"img/",
                                               L"img/x.png", L"Zeta.txt"}));
  EXPECT_EQ(r.listed, (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(r.entryCount, 7);
}

TEST(ArchivePeekRows, TenThousandNamesGiveTheFirstRowsAndTheWholeCount) {
  std::vector<std::wstring> names;
  // Starting at 100000 keeps the numbers equally long, so name order equals insertion order and
  // both modes must begin with the same row.
  for (int i = 0; i < 10000; ++i) names.push_back(L"f" + std::to_wstring(100000 + i) + L".txt");
  for (bool firstOnly : {false, true}) {
    ArchivePeekRows r = Rows(names, firstOnly);
    EXPECT_EQ(r.rows.size(), 256u);
    EXPECT_EQ(r.entryCount, 10000);
    EXPECT_EQ(r.rows.front(), L"f100000.txt");
  }
}

TEST(ArchivePeekRows, AFolderListedOnlyAfterTheFirstNamesIsStillMarkedListed) {
  // The folder entries of "late/" and "late2" come after 256 other names; the rows come from the
  // first names, the listed flags from every name.
  std::vector<std::wstring> names = {L"late/a.txt", L"late2/b.txt", L"early/c.txt"};
  // These sort after "late2/", so they fill up the first names without disturbing the six rows
  // compared below.
  for (int i = 0; i < 300; ++i) names.push_back(L"n" + std::to_wstring(1000 + i));
  names.push_back(L"late/");
  names.push_back(L"late2");
  for (bool firstOnly : {false, true}) {
    ArchivePeekRows r = Rows(names, firstOnly);
    ASSERT_GE(r.rows.size(), 6u);
    EXPECT_EQ(std::vector<std::wstring>(r.rows.begin(), r.rows.begin() + 6),
              (std::vector<std::wstring>{L"early/", L"early/c.txt", L"late/", L"late/a.txt", L"late2/", L"late2/b.txt"}));
    // Just "early/" is 0, because no entry names it. "late/" and "late2" arrive last but still
    // mark their folders, the latter even without a slash.
    EXPECT_EQ(std::vector<uint8_t>(r.listed.begin(), r.listed.begin() + 6), (std::vector<uint8_t>{0, 1, 1, 1, 1, 1}));
    // 3 files, 300 fillers and 2 folder entries make 305.
    EXPECT_EQ(r.entryCount, 305);
  }
}

// The fixed parts take 12 + 26 + 2 = 40 px and each row 20, so three rows need 100 px. With 256
// rows on offer, (772 - 20 - 58) / 20 leaves 34, and a line for the remainder appears.
TEST(ArchiveFace, RowsNeverExceedTheListAndAnEmptyListKeepsOneRow) {
  ArchiveFace empty = ArchiveFaceLayout(772, 0, 0, Unscaled);
  EXPECT_EQ(empty.rows, 1);  // the row of the empty text
  EXPECT_FALSE(empty.moreLine);
  EXPECT_EQ(empty.height, 12 + 26 + 20 + 2);
  ArchiveFace three = ArchiveFaceLayout(772, 3, 3, Unscaled);
  EXPECT_EQ(three.rows, 3);
  EXPECT_FALSE(three.moreLine);
  EXPECT_EQ(three.height, 12 + 26 + 60 + 2);
  ArchiveFace many = ArchiveFaceLayout(772, 256, 10000, Unscaled);
  EXPECT_EQ(many.rows, (772 - 20 - 58) / 20);
  EXPECT_TRUE(many.moreLine);
  EXPECT_LE(many.height, 772 - 20);
  ArchiveFace tiny = ArchiveFaceLayout(40, 5, 5, Unscaled);  // the room's floor of 60 px still shows one row
  EXPECT_EQ(tiny.rows, 1);
  // Room and measures double together, so the same three rows come out at 200 px.
  EXPECT_EQ(ArchiveFaceLayout(1544, 3, 3, Doubled).height, 2 * (12 + 26 + 60 + 2));
}

// A limit of 772 px has room for more rows of 24 px, yet the count stops at 16. The height is then
// 384 + 36 + 20 = 440, the last 20 being there with the more-line.
TEST(FolderFace, SixteenRowsAtMostAndAMoreLine) {
  FolderFace f = FolderFaceLayout(772, 40, 0, Unscaled);
  EXPECT_EQ(f.fit, 16);
  EXPECT_EQ(f.shown, 16);
  EXPECT_TRUE(f.more);
  EXPECT_EQ(f.height, 24 * 16 + 36 + 20);
  EXPECT_EQ(FolderRowsPainted(f.height, f.fit, 40, 0, Unscaled), 16);
  FolderFace empty = FolderFaceLayout(772, 0, 0, Unscaled);
  // An empty folder keeps the height of one row, although no item row is painted in it.
  EXPECT_EQ(empty.height, 24 + 36);
  EXPECT_EQ(FolderRowsPainted(empty.height, empty.fit, 0, 0, Unscaled), 0);
  // Scrolled to the end: the rest fits without a more-line.
  FolderFace end = FolderFaceLayout(772, 40, 30, Unscaled);
  EXPECT_EQ(end.shown, 10);
  EXPECT_FALSE(end.more);
  // A popup that keeps its first (taller) height paints the rows that fit it.
  EXPECT_EQ(FolderRowsPainted(24 * 16 + 56, 16, 40, 30, Unscaled), 10);
}

TEST(PeekPopupTop, MovedUpNearTheBottomAndNeverAboveTheMargin) {
  EXPECT_EQ(PeekPopupTop(300, 200, 772, 8), 300);
  // 700 + 200 would reach 900, so the top moves up to 772 - 200 = 572.
  EXPECT_EQ(PeekPopupTop(700, 200, 772, 8), 572);  // ends at the bottom limit
  EXPECT_EQ(PeekPopupTop(2, 100, 772, 8), 8);
  // A popup taller than the space would need a negative top; the margin wins and the lower end
  // runs past the limit.
  EXPECT_EQ(PeekPopupTop(100, 2000, 772, 8), 8);
}

// In the table, part 0 is a row's icon and part 1 its name; -1 means nothing is hovered or open.
// Only an icon opens a preview, but once it is open the name of the same row keeps it. Entering
// the popup closes kinds 2 and 3, while kind 1, a folder list, is tracked. A blocked state closes
// the preview even over its own icon.
TEST(PeekHover, Decisions) {
  struct Case {
    const char* what;
    bool open;
    int kind, index;
    bool inPopup, blocked;
    int row, part;
    bool eligible;
    PeekHoverAction expected;
  } cases[] = {
      {"icon of a row opens", false, 0, -1, false, false, 3, 0, true, kPeekOpen},
      {"name of a row does not", false, 0, -1, false, false, 3, 1, true, kPeekKeep},
      {"icon of a row without a preview", false, 0, -1, false, false, 3, 0, false, kPeekKeep},
      {"icon to name of the same row keeps", true, 2, 3, false, false, 3, 1, true, kPeekKeep},
      {"name of the next row closes", true, 2, 3, false, false, 4, 1, true, kPeekClose},
      {"icon of the next row opens it", true, 2, 3, false, false, 4, 0, true, kPeekOpen},
      {"same icon again keeps", true, 2, 3, false, false, 3, 0, true, kPeekKeep},
      {"into a card closes", true, 2, 3, true, false, -1, -1, false, kPeekClose},
      {"into an archive list closes", true, 3, 3, true, false, -1, -1, false, kPeekClose},
      {"into a folder list tracks it", true, 1, 3, true, false, -1, -1, false, kPeekTrackPopup},
      {"a menu open closes", true, 2, 3, false, true, 3, 0, true, kPeekClose},
      {"off every row closes", true, 2, 3, false, false, -1, -1, false, kPeekClose},
      {"off every row, nothing open", false, 0, -1, false, false, -1, -1, false, kPeekKeep},
  };
  for (const Case& c : cases) {
    PeekHoverInputs in;
    in.peekOpen = c.open;
    in.peekKind = c.kind;
    in.peekIndex = c.index;
    in.inPopup = c.inPopup;
    in.blocked = c.blocked;
    in.hoveredRow = c.row;
    in.rowPart = c.part;
    in.rowEligible = c.eligible;
    EXPECT_EQ(DecidePeekHover(in), c.expected) << c.what;
  }
}

std::vector<std::wstring> FakeDecoders = {L"jpg", L"jpeg", L"png", L"gif", L"heic"};
// Empty at first, so no extension has a handler until a test adds some.
std::set<std::wstring> FakeHandlers;
int HandlerAsks = 0;
bool FakeHandler(const std::wstring& ext) {
  ++HandlerAsks;
  return FakeHandlers.count(ext) > 0;
}
// Decides by the path's text, so no .cdr file has to exist on disk.
bool FakeZipCdr(const std::wstring& path) { return path.find(L"zipped") != std::wstring::npos; }

// Extensions match without regard to case, as PIC.JPG and backup.ZIP show. A dot in a folder name,
// as in C:\d.x\noextension, does not count as the start of an extension.
TEST(PreviewKind, Table) {
  PreviewKindSources sources{&FakeDecoders, FakeHandler, FakeZipCdr};
  struct Case {
    const wchar_t* path;
    int32_t kind;
  } cases[] = {
      {L"C:\\d\\notes.docx", kPreviewDocument}, {L"C:\\d\\a.pdf", kPreviewDocument},
      {L"C:\\d\\photo.psd", kPreviewDocument},  {L"C:\\d\\zipped.cdr", kPreviewDocument},
      {L"C:\\d\\clip.mp4", kPreviewMedia},      {L"C:\\d\\pic.heic", kPreviewImage},
      {L"C:\\d\\PIC.JPG", kPreviewImage},       {L"C:\\d\\setup.lnk", kPreviewNone},
      {L"C:\\d\\archive.gz", kPreviewNone},     {L"C:\\d\\backup.ZIP", kPreviewArchive},
      {L"C:\\d\\disk.iso", kPreviewArchive},    {L"C:\\d\\readme.txt", kPreviewDocument},
      {L"C:\\d\\main.cpp", kPreviewDocument},   {L"C:\\d\\plain.cdr", kPreviewNone},
      {L"C:\\d\\noextension", kPreviewNone},    {L"C:\\d.x\\noextension", kPreviewNone},
      {L"C:\\d\\model.stl", kPreviewNone},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyPreviewKindWith(c.path, sources), c.kind) << c.path;
  // The same sources object sees this change, because FakeHandler reads the set at each call. Both
  // extensions gave no preview in the table and now become documents.
  FakeHandlers = {L"stl", L"gz"};
  EXPECT_EQ(ClassifyPreviewKindWith(L"C:\\d\\model.stl", sources), kPreviewDocument);
  EXPECT_EQ(ClassifyPreviewKindWith(L"C:\\d\\archive.gz", sources), kPreviewDocument);
  EXPECT_EQ(ClassifyPreviewKindWith(L"C:\\d\\plain.cdr", sources), kPreviewNone);  // falls through the lists
  // Restores the empty set, since the table above expects no handlers if the test runs again in
  // the same process.
  FakeHandlers.clear();
}

}  // namespace
