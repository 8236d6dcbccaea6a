/*
 * Turns the window list into sorted rows and keeps their order in the registry. Moving a row
 * changes the two orders, stores them and rebuilds the rows from them. Loading replaces both
 * orders outright, so it belongs before the first rebuild.
 */
#include "tabsbar/bar_rows.h"

#include <string>
#include <utility>

#include "common/usage.h"
#include "tabsbar/bar_config.h"
#include "tabsbar/bar_state.h"
#include "tabsbar/window_list.h"

void LoadKeptOrders() {
  AppOrder = ParseAppOrder(RegReadString(L"BarOrder"));
  WindowOrder = ParseWindowOrder(RegReadString(L"BarWinOrder"));
}

void BuildRows() {
  Rows.clear();
  if (WindowList.empty()) return;
  Rows = MakeRows(WindowList, ForegroundListIndex(), Activation);
  int folded = CountFolded(Rows);
  // Only a rise is counted: going from 2 folded to 5 adds 3, while a fall just lowers the base for
  // the next comparison. An empty window list returns earlier and leaves the base as it was.
  if (folded > FoldCounter) AddUsage(UsageFold, static_cast<uint64_t>(folded - FoldCounter));
  FoldCounter = folded;
  ExtendAppOrder(Rows, WindowList, AppOrder);
  SortRows(Rows, WindowList, AppOrder, WindowOrder);
  if (Bar.logEnabled) {
    // Refreshes that leave the rows as they were (the rechecks while a card shows) write nothing.
    static std::string logged;
    std::string line = RowsLogLine(Rows, WindowList);
    if (line != logged) BarLog("%s", line.c_str());
    logged = std::move(line);
  }
}

int RowOfForegroundWindow() {
  int index = ForegroundListIndex();
  if (index < 0) return -1;
  for (size_t r = 0; r < Rows.size(); ++r) {
    if (index >= Rows[r].first && index < Rows[r].first + Rows[r].count) return static_cast<int>(r);
  }
  return -1;
}

void MoveRow(int from, int to) {
  if (!MoveRowInOrders(Rows, WindowList, from, to, AppOrder, WindowOrder)) return;
  RegWriteString(L"BarOrder", FormatAppOrder(AppOrder));
  RegWriteString(L"BarWinOrder", FormatWindowOrder(WindowOrder));
  BuildRows();
  // The rows were rebuilt and sorted anew: the active row is found again from the foreground window.
  int rowCount = static_cast<int>(Rows.size());
  int active = RowOfForegroundWindow();
  if (active >= 0) BarUi.activeRow = active;
  // Without a foreground row the old index stays, cut to the last row; with no rows left it
  // becomes -1.
  if (BarUi.activeRow >= rowCount) BarUi.activeRow = rowCount - 1;
  if (BarUi.hoverRow >= rowCount) BarUi.hoverRow = -1;
  if (BarWindow) InvalidateRect(BarWindow, nullptr, FALSE);
}
