// Pointer and focus state of the drawer window that the painter and the hit tests read.
#pragma once
#include <cstdint>

struct HoverRecord {
  int32_t hoveredTab = -1;  // -1 none, -2 the "+" button
  int32_t hoveredRow = -1;
  bool inBody = false;
  bool inSubHeader = false;
  bool onOpenFolderButton = false;
  int32_t lastX = 0, lastY = 0;
  int32_t placementCountAtMove = 0;
};

struct ClickRecord {
  uint32_t tick = 0;  // 0 = none
  int32_t x = 0, y = 0;
};

struct PointerRecord {
  bool buttonDown = false;
  int32_t pressX = 0, pressY = 0;
  int32_t PressedTab = -1;  // -1 none, -2 the "+" button
  bool TabDragActive = false;
  bool DropOutside = false;
  int32_t DropSlot = -1;
  ClickRecord LastOpenClick;
  bool pressedAddButton = false;  // PressedTab was -2 at the press
  int32_t PressedRow = -1;        // display row whose icon column took the press
  bool pressedSubHeader = false;  // the quick-view line of the drawer view
  int32_t pressedToolbarButton = 0;  // BrowseToolbarButtonAtPoint at the press
  int32_t pressedBreadcrumb = -1;
  int32_t pressedChip = -100;
  int32_t PressedPeekRow = -2;
  bool PeekPressOnIcon = false;
  int32_t PressedPeekButton = -1;
  int32_t TextDragField = 0;  // 0 none, 1 search box, 2 tab-name field
  bool LeaveTrackingArmed = false;
  bool LeaveGuard = false;  // ignore a leave notice while the cursor stays at the guard point
  int32_t leaveGuardX = 0, leaveGuardY = 0;
};

extern HoverRecord HoverState;
extern PointerRecord PointerState;
extern bool MenuOpen;             // a popup menu is being tracked
extern bool SearchFocus;          // the search box has the keyboard
extern bool HistoryDropdownOpen;  // the query history list is open

// The text fields' editing state that the painter draws.
#include <string>
extern bool RenameMode;
extern std::wstring RenameText;
extern int32_t RenameCaret, RenameAnchor;
extern int32_t QueryCaret, QueryAnchor;  // the search box
// The box holds the remembered query as it was brought back, selected; no key or click reached it since.
extern bool QueryRecalled;
