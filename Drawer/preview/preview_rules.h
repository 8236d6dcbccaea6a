// Plain rules of the hover previews: fitting a picture into its box, EXIF orientations, media
// captions, decoder extension lists, archive peek rows and the popup's face heights.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The preview kinds: none, folder listing, image, archive listing, audio/video, document.
enum PreviewKindValue : int32_t {
  kPreviewNone = 0,
  kPreviewFolder = 1,
  kPreviewImage = 2,
  kPreviewArchive = 3,
  kPreviewMedia = 4,
  kPreviewDocument = 5
};

// Orientations 5..8 turn the picture a quarter: width and height trade places.
bool OrientationSwapsSides(int orientation);

struct FitResult {
  uint32_t targetWidth = 1, targetHeight = 1;      // decode size, stored (unrotated) orientation
  uint32_t reportedWidth = 0, reportedHeight = 0;  // full size after orientation
};
// Fits a W × H picture of `orientation` into the box without enlarging it; both sides at least 1.
FitResult FitPictureToBox(uint32_t width, uint32_t height, int orientation, int boxWidth, int boxHeight);

// GDI+ RotateFlipType value for an EXIF orientation (1..8; anything else is 1, no change).
int RotateFlipForOrientation(int orientation);

// A shell thumbnail with a side of 16 px or less is an icon or a placeholder, not a thumbnail.
bool IsUsableThumbnail(uint32_t width, uint32_t height);

// "m:ss" or "h:mm:ss" of a duration in 100 ns units; under one second reads as one second.
std::wstring MediaDurationText(uint64_t duration);
// The media caption: duration, bitrate and size, the first two only when known. `durationText` and
// `bitrateText` are the shell's property texts (unsigned decimal), empty when missing.
std::wstring MediaCaption(const std::wstring& durationText, const std::wstring& bitrateText,
                          const std::wstring& sizeText);

// Splits a decoder's extension list (',' or ';' between items), drops a leading '.', lower-cases
// ASCII letters and appends each new extension of 1 to 15 characters to `list`.
void AppendDecoderExtensions(const std::wstring& text, std::vector<std::wstring>& list);

struct ArchiveListing;

// Rows of an archive peek from a listing's first names, its look-ups and its count.
struct ArchivePeekRows {
  std::vector<std::wstring> rows;  // inner paths, folders with a trailing '/'
  std::vector<uint8_t> listed;     // the row (or the folder without its '/') is an entry of the archive
  int32_t entryCount = 0;          // distinct names
};
const size_t kArchivePeekRowLimit = 256;
ArchivePeekRows BuildArchivePeekRows(const ArchiveListing& listing);

// Rows the archive face has room for: never more than there are, but at least 1, so an empty archive
// keeps a row for its empty text (the painter reads only rows that exist).
int ArchiveFaceRows(int room, int rowCount);
// Height of the archive face for `room` = bottom limit - 8 - 12 (at least 60) at 96 dpi units
// already scaled: rows shown, and whether a more-line follows.
struct ArchiveFace {
  int rows = 0;
  bool moreLine = false;
  int height = 0;
};
// All lengths scaled with `px` (MulDiv(v, dpi, 96)).
ArchiveFace ArchiveFaceLayout(int bottomLimit, int rowCount, int entryCount, int (*px)(int));

struct FolderFace {
  int fit = 0;       // rows that fit below the top margin (0..16)
  int shown = 0;     // rows the listing asks for
  int height = 0;    // the face's height for those rows
  bool more = false; // rows remain below
};
FolderFace FolderFaceLayout(int bottomLimit, int entries, int scroll, int (*px)(int));
// Rows painted in a folder face of final height h.
int FolderRowsPainted(int h, int fit, int entries, int scroll, int (*px)(int));

// The first paint's top: at the anchor, moved up to end at the bottom limit, never above `margin`.
int PeekPopupTop(int anchorY, int height, int bottomLimit, int margin);

// What a pointer move does to the peek.
enum PeekHoverAction {
  kPeekKeep = 0,          // nothing changes
  kPeekTrackPopup = 1,    // the pointer is in a folder peek: track its rows and buttons
  kPeekClose = 2,         // close the peek (entering a card or an archive list closes it too)
  kPeekOpen = 3,          // open the peek for the hovered row
};
struct PeekHoverInputs {
  bool peekOpen = false;
  int32_t peekKind = 0;
  int32_t peekIndex = -1;
  bool inPopup = false;       // the point lies in the popup
  bool blocked = false;       // reveal at most 0.5, a field edited, a drop-down or menu open, a drag out
  int32_t hoveredRow = -1;
  int32_t rowPart = -1;       // 0 the icon column
  bool rowEligible = false;   // the row's entry has a peek (a folder or a kind other than none)
};
PeekHoverAction DecidePeekHover(const PeekHoverInputs& in);
