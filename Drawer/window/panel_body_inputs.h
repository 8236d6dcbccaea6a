// State of the search, index, content and peek parts that the body painter reads. Those parts fill
// these records; until they do the records stay at their defaults.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "Drawer/search/query_match.h"

struct IndexProgressRecord {
  int64_t done = 0, total = 0;  // changed folders of the running index update
};
extern std::atomic<bool> IndexRunning;
extern IndexProgressRecord IndexProgress;

struct ContentProgressRecord {
  bool active = false;  // a content job exists
  bool done = false;
  int64_t parsed = 0, total = 0, failures = 0;
};
extern ContentProgressRecord ContentProgress;

// When a content batch or an index progress notice last arrived (GetTickCount), 0 never.
extern uint32_t LastProgressTick;

// Search-result labels, one per display row.
extern std::vector<std::wstring> RowLabels;
// Paths (lower case) whose archive members or body text matched the query.
extern std::unordered_set<std::wstring> ArchiveHitSet;
extern std::unordered_set<std::wstring> BodyHitSet;

// The open peek: the folder it lists (empty when none) and the row it was opened for.
struct PeekStateRecord {
  int32_t anchorTab = -1;
  std::wstring anchorFolder;
  int32_t index = -1;
  std::wstring path;
  int32_t kind = 0;
  int32_t scroll = 0;        // first visible row of PeekEntries
  int32_t visibleRows = 0;   // rows the painter could show
  int32_t hoveredRow = -1;   // -1 none, -3 the back area
  int32_t hoveredButton = -1;
  uint64_t requestId = 0;  // peek generation; a preview result of another id is stale
  void* image = nullptr;   // the card's GDI+ image, owned by the peek
  uint64_t imageSerial = 0;  // names the image's pixels: equal serials, equal pixels; 0 unnamed
  uint32_t width = 0, height = 0;  // pixel size of the picture (orientation applied) or the bitmap
  std::wstring caption, text;
  std::vector<HitRange> hits;
  bool textMode = false;  // the card shows text
  bool trim = false;      // a shell thumbnail: its outer 3 px are cut off when painted
  std::wstring highlightQuery;  // QueryText in the content mode
  std::wstring listingFilter;   // QueryText in a search mode
  std::vector<std::wstring> archiveEntries;  // at most 256 rows, folders with a trailing '/'
  std::vector<uint8_t> archiveEntryListed;
  int32_t archiveEntryCount = 0;
  std::wstring lastCountedPath;  // last path counted in the peek usage counter
  bool placed = false;           // the painter fixed the popup's place
  int32_t placeLeft = 0, placeTop = 0, placeRight = 0, placeBottom = 0;
};
extern std::wstring PeekFolder;
extern PeekStateRecord PeekState;
extern std::vector<std::wstring> PeekEntries;    // listing of PeekFolder
extern std::vector<std::wstring> PeekBackStack;  // earlier PeekFolder values, newest last
extern bool FilesDraggedOver;  // files are dragged over the panel
