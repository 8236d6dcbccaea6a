/*
 * Stateless integer arithmetic for dragging a tab: the slot TabDropSlot counts still includes the
 * dragged tab, and TabDropIndex converts it to a final index.
 */
#include "Drawer/window/tab_drag.h"

#include <cstdlib>

bool TabDragStarts(int pressX, int pressY, int x, int y, int threshold) {
  return std::abs(x - pressX) + std::abs(y - pressY) > threshold;
}

int TabDropSlot(int y, int stripTop, int pitch, int tabCount) {
  int slot = 0;
  int middle = stripTop + pitch / 2;
  while (slot < tabCount && y >= middle) {
    ++slot;
    middle += pitch;
  }
  return slot;
}

int TabDropIndex(int from, int slot, int tabCount) {
  if (slot < 0 || from < 0 || from >= tabCount || slot > tabCount) return -1;
  // Removing the tab moves later slots down one: from 1, slots 1 and 2 both give 1, so nothing
  // changes.
  int to = from < slot ? slot - 1 : slot;
  return to == from ? -1 : to;
}

int CurrentTabAfterMove(int current, int from, int to) {
  if (current < 0) return current;
  if (current == from) return to;
  if (from > current && current >= to) return current + 1;
  if (from < current && current <= to) return current - 1;
  return current;
}
