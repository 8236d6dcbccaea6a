/*
 * Connects the editing model to the keyboard state, the panel's shared field state and the Windows
 * input method. The caret look-ups read position tables held elsewhere, so they are only as
 * current as those tables.
 */
#include "Drawer/window/text_fields.h"

#include <imm.h>

#include "Drawer/core/drawer_state.h"
#include "Drawer/window/hit_records.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/text_edit.h"

int EditFieldHandleKey(std::wstring& text, int& caret, int& anchor, unsigned code, bool isCharacter) {
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  // Ctrl+Backspace comes as Backspace with Ctrl held where the platform does not type 0x7F for it.
  if (isCharacter && code == kCharBackspace && (GetKeyState(VK_CONTROL) & 0x8000)) code = kCharDeleteWord;
  return EditFieldApply(text, caret, anchor, code, isCharacter, shift);
}

// Starting at the first visible boundary keeps a click from landing on text scrolled off to the
// left.
int QueryCaretFromX(int x) { return CaretFromX(QueryCaretX, QueryFirstVisible, QueryText, static_cast<float>(x)); }

int RenameCaretFromX(int x) { return CaretFromX(RenameCaretX, 0, RenameText, static_cast<float>(x)); }

void PositionImeWindows(HWND window) {
  if (!SearchFocus && !RenameMode) return;
  HIMC context = ImmGetContext(window);
  // A window may have no input context; one that was obtained must be released, as at the end
  // here.
  if (!context) return;
  COMPOSITIONFORM composition = {};
  composition.dwStyle = CFS_POINT;
  // The input method takes this point in client coordinates of `window`.
  composition.ptCurrentPos.x = CaretRect.left;
  composition.ptCurrentPos.y = CaretRect.top;
  ImmSetCompositionWindow(context, &composition);
  CANDIDATEFORM candidate = {};
  candidate.dwIndex = 0;
  candidate.dwStyle = CFS_EXCLUDE;
  candidate.ptCurrentPos.x = CaretRect.right;
  candidate.ptCurrentPos.y = CaretRect.bottom;
  ImmSetCandidateWindow(context, &candidate);
  ImmReleaseContext(window, context);
}

// Renaming a tab does not count here, although it does for the input method windows.
bool IsTextEntryActive() { return SearchMode != 0 || SearchFocus || !QueryText.empty() || HistoryDropdownOpen; }
