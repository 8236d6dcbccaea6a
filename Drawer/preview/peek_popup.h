// The hover peek, painted over the panel, and what the pointer handlers ask of it.
#pragma once
#include <cstdint>
#include <string>

#include "Drawer/window/drawing_kit.h"

struct AdoptedRecord;

void PaintPeekPopup(DrawSurface& surface, int W, int H, double drawer);
// The archive face is kept with the pixels under it and copied back while both stay; tests and
// benchmarks drop it, and count the copies.
void ForgetKeptPeekFace();
int KeptPeekFaceReplays();

// 0 no peek, 1 folder listing, else the preview kind on show.
int PeekKind();
// Peek row under a client point: >= 0 an entry, -1 in the popup off the rows, -3 the back area,
// -2 outside the popup.
int HitTestPeekRow(int x, int y);
// Peek header button under the point (0 or 1), -1 none.
int HitTestPeekButton(int x, int y);
// Where a point lies in a drawn peek row: 0 icon box, 1 name box, 2 elsewhere in the row box, -1 none.
int PeekRowBoxAt(int x, int y);
bool PeekEmptyFolderAt(int x, int y);
bool PeekBackStackEmpty();
bool PeekAnchorShown();  // the row the peek belongs to is still on show
int PeekAnchorRow();     // display row of the open peek, -1 none
bool PeekNameCut(int entry);
std::wstring PeekEntryPath(int entry);
std::wstring PeekFolderPath();
void ScrollPeekBy(int rows);

void OpenPeek(int row);
void ResetPeek();
void TrackHoverForPeek();
void ClearPeekHover();
bool UpdatePeekHover(int x, int y);  // true when the popup must repaint
// A preview worker's result for request `requestId`: shown when current, freed either way.
void AdoptPreviewResult(uint64_t requestId, AdoptedRecord& result);
