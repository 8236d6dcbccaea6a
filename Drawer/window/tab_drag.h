// Tab dragging: when a press becomes a drag, where it would drop, and where the tabs end up.
#pragma once

// A press becomes a drag once the pointer moved more than `threshold` px (sum of both axes).
bool TabDragStarts(int pressX, int pressY, int x, int y, int threshold);

// Insertion slot for y: the number of tab middles at or above y (first middle at stripTop + pitch / 2),
// at most tabCount.
int TabDropSlot(int y, int stripTop, int pitch, int tabCount);

// Final index of the tab dragged from `from` and dropped on `slot`; -1 when nothing changes.
int TabDropIndex(int from, int slot, int tabCount);

// The open tab's index after the tab at `from` moved to `to` (-1 stays -1).
int CurrentTabAfterMove(int current, int from, int to);
