// The pointer leaving the drawer window: the leave notice, its stand-in where no notice comes, and
// the look at the pointer after a drag out of the panel.
#pragma once
#include <windows.h>

const unsigned TIMER_LEAVE_WATCH = 7;  // 200 ms, while the strip or a drawer is out

void OnMouseLeave(HWND window);
// Every pointer move over the window: the watch looks at the cursor from then on.
void NotePointerMoved();
// A drawer opened with no pointer over it (the greeting of a replacing start): after `holdMs` the
// watch looks at the cursor as if it had moved in, so the drawer retracts while the pointer is away.
void WatchOpenedWithoutPointer(unsigned holdMs);
// After DoDragDrop returned: where the pointer now lies outside the zones, the panel retracts as on
// a leave (the notice that came during the drag was not acted on); inside, leave tracking is armed.
void PointerAfterDragOut(HWND window);
// Starts the leave watch while the strip or a drawer is out or coming out, kills it once all is in;
// called after every paint.
void UpdateLeaveWatch();
// The watch: a pointer that moved in and now rests outside the zones counts as a leave, and so does
// one the window moved away from. Under Wine a layered window's transparent pixels are hit, so no
// leave notice comes inside its rectangle.
void OnLeaveWatchTimer(HWND window);
