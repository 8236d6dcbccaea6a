// Messages the tests post to the test build of the drawer.
#pragma once
#include <windows.h>

const UINT kTestHookCrash = WM_APP + 90;        // fault on the window's thread
const UINT kTestHookDumpDrawers = WM_APP + 91;  // log every drawer and its items; returns ItemsGeneration
const UINT kTestHookFailSaves = WM_APP + 92;    // wParam 1: the writes of later saves fail; 0: they work again
const UINT kTestHookSaveDrawers = WM_APP + 93;  // SaveDrawersIni; returns 1 when it wrote the file
const UINT kTestHookStackOverflow = WM_APP + 97;  // recursion without end on the window's thread
const UINT kTestHookNoMemory = WM_APP + 98;       // an allocation on the window's thread that cannot be met

// Panel painter hooks.
const UINT kTestHookAddTab = WM_APP + 120;     // wParam category (-1..7), lParam item count; adds a tab and repaints
const UINT kTestHookSetReveal = WM_APP + 121;  // wParam strip %, lParam drawer %; sets reveals and targets, repaints

// Input hooks: what the pointer and keyboard changed.
// Packed panel state: bits 0-7 CurrentTab + 1, 8 animation timer on, 9 strip at 1, 10 drawer at 1,
// 11 a menu is open, 12 renaming, 13 strip at 0, 14 drawer at 0, 15 the search box has the focus,
// 16-23 tab count, 24-31 the query's length, 32-39 the hovered row + 1.
const UINT kTestHookPanelState = WM_APP + 130;
const UINT kTestHookTabTop = WM_APP + 131;      // wParam tab index; client y of its top
const UINT kTestHookTitlePoint = WM_APP + 132;  // MAKELPARAM of the title's centre (client), 0 when none

// Body hooks.
const UINT kTestHookOpenTab = WM_APP + 140;    // wParam tab: opens it at rest and repaints; returns its shown rows
const UINT kTestHookSaveFrame = WM_APP + 141;  // paints a frame and writes it over grey to "frame.bmp" in the data folder

// Peek hooks.
// wParam 0: bits 0-7 peek kind, 8 a card picture, 9 text mode, 10 the card has a caption (a picture's
// answer arrived), 16-31 archive rows, 32-39 the most preview workers that ran at once, 40-47 workers
// running now; 1: width | height << 32; 2: the archive's entry count; 3: the peeked row (-1 none);
// 4: logs "peek caption=[CAPTION]"; 5: the card's client rectangle, left | top << 16 | right << 32 | bottom << 48;
// 6: the picture helper's peak working set in MB | its process id (0 when none runs) << 32.
const UINT kTestHookPeekState = WM_APP + 150;
const UINT kTestHookRowIconPoint = WM_APP + 151;  // wParam display row: MAKELPARAM of its icon's centre (client)
// wParam display row: scrolls it into view and opens its peek as resting on its icon does; returns 1
// when the peek is open on it.
const UINT kTestHookPeekRow = WM_APP + 152;
// wParam 0 "set as drawer", 1 "browse in File Explorer": MAKELPARAM of the folder peek button's centre (client), 0 when none.
const UINT kTestHookPeekButtonPoint = WM_APP + 153;

// Item hooks: rows, browsing and the points a test clicks.
// Logs "view browse=[BrowsePath] rows=N back=K" and one "row i [path]" per row; returns N.
const UINT kTestHookViewRows = WM_APP + 160;
// wParam row, lParam part (0 icon, 1 name): MAKELPARAM of a client point on that part, 0 when none is shown.
const UINT kTestHookRowPoint = WM_APP + 161;
// wParam toolbar button (1 back, 2 up, 3 leave, 4 This PC): MAKELPARAM of a client point on it, 0 when none.
const UINT kTestHookToolbarPoint = WM_APP + 162;
// MAKELPARAM of a client point on the open-folder corner button, 0 when none.
const UINT kTestHookFolderButtonPoint = WM_APP + 163;
// Posted: wParam display row, lParam a global atom holding a verb of the shell menu ("copy", "delete",
// "properties", ...): carries it out on the row's item as choosing it in the menu does, then logs
// "verb VERB ran=0|1" (the atom is deleted).
const UINT kTestHookShellVerb = WM_APP + 164;

// Search hooks.
const UINT kTestHookSearchMode = WM_APP + 170;  // wParam mode: SetSearchMode; returns the index state below
const UINT kTestHookIndexState = WM_APP + 171;  // bit 0 the index is ready, bit 1 a build runs
// lParam a global atom holding the query: SetQuery and ApplyPendingFilter, then logs
// "search total=T" and one "  row PATH" per display row, and "search end"; returns RowsTotal.
const UINT kTestHookSearchQuery = WM_APP + 172;
// wParam 1 the full-disk button, 2 the content toggle, 3 the search box: MAKELPARAM of a client point
// on it, 0 when none is shown.
const UINT kTestHookSearchPoint = WM_APP + 173;

// Drop hooks.
// lParam N > 0: the drop worker logs "drop held after N files" once a drop has copied N files and waits
// there until a 0 releases it or the program stops its copies.
const UINT kTestHookHoldDrops = WM_APP + 180;
// bit 0 a drop is queued or being copied, 1-24 sources handled, 25-48 sources queued in all.
const UINT kTestHookDropState = WM_APP + 181;
// lParam N > 0: the drop worker logs "drop held after N MiB of PATH" once the copy of a file has passed
// N MiB and waits there, inside that file's copy, until a 0 releases it or the program stops its copies.
const UINT kTestHookHoldDropBytes = WM_APP + 182;

// Cache hooks. wParam 0: kept text-line bytes, 1: kept width bytes, 2: kept text lines, 3: icons kept by
// path, 4: icons kept by system index, 5: paths whose index is known, 6: the process's GDI objects,
// 7: posted records not yet taken back, 8: bytes in use in the process's heaps, 9: bytes they have committed,
// 11: bytes of the pixel layers that have pages of their own (outside the heaps), 12: entries in the
// process's system image lists, 13: icons kept by the location an internet shortcut names.
const UINT kTestHookCacheState = WM_APP + 190;
// wParam N (1..100): the window acts on N folder-change notices in a row (a rescan and a paint each);
// returns how many blocks operator new handed out meanwhile.
const UINT kTestHookRescans = WM_APP + 191;
