/*
 * Answers the peek's callers as though no popup were open, with kind 0, negative indexes, empty
 * paths and actions that do nothing.
 */
#include "Drawer/preview/peek_popup.h"

#include "Drawer/window/posted_records.h"

// Stand-ins until the peek lands: no peek is ever open.
void PaintPeekPopup(DrawSurface&, int, int, double) {}
int PeekKind() { return 0; }
int HitTestPeekRow(int, int) { return -2; }
int HitTestPeekButton(int, int) { return -1; }
int PeekRowBoxAt(int, int) { return -1; }
bool PeekEmptyFolderAt(int, int) { return false; }
bool PeekBackStackEmpty() { return true; }
bool PeekAnchorShown() { return false; }
int PeekAnchorRow() { return -1; }
bool PeekNameCut(int) { return false; }
std::wstring PeekEntryPath(int) { return L""; }
std::wstring PeekFolderPath() { return L""; }
void ScrollPeekBy(int) {}
void OpenPeek(int) {}
void ResetPeek() {}
void TrackHoverForPeek() {}
void ClearPeekHover() {}
bool UpdatePeekHover(int, int) { return false; }
void AdoptPreviewResult(uint64_t, AdoptedRecord& result) { result.Free(); }
