// The bar's window list entries and tab rows: same-app folding, representatives and the kept orders.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A window handle as a number, so the row logic builds without <windows.h>.
using WindowHandle = uintptr_t;

struct WindowEntry {
  WindowHandle hwnd = 0;
  uint32_t processId = 0;
  std::wstring title;    // at most 191 units
  std::wstring exeName;  // at most 79 units, ".exe" removed
  std::wstring image;    // full path of the process image as read when listed; empty when unreadable
  void* icon = nullptr;  // HICON, not owned
  std::wstring heldText;  // the window text as the last read without a message gave it
};

struct TabRow {
  bool folded = false;
  int32_t first = 0;
  int32_t count = 1;
  int32_t rep = 0;
};

// Refresh stamps: the foreground window of each refresh gets the next counter value.
struct ActivationOrder {
  std::map<WindowHandle, int32_t> stamps;
  int32_t counter = 0;
};

using AppOrderList = std::vector<std::wstring>;
using WindowOrderList = std::vector<WindowHandle>;

// _wcsicmp in the C locale: only A-Z fold.
int CompareNoCase(const std::wstring& a, const std::wstring& b);

bool IsSameApp(const WindowEntry& a, const WindowEntry& b);

// Where a new entry goes: behind the last entry of its process or exe name, else at the end.
size_t InsertIndexFor(const std::vector<WindowEntry>& list, const WindowEntry& entry);

// Rows in list order (folding and representatives); fg is the list index of the foreground group or -1.
std::vector<TabRow> MakeRows(const std::vector<WindowEntry>& list, int fg, const ActivationOrder& order);

int CountFolded(const std::vector<TabRow>& rows);

// Appends the rep exe names not yet in the app order, in row order.
void ExtendAppOrder(const std::vector<TabRow>& rows, const std::vector<WindowEntry>& list, AppOrderList& apps);

bool RowOrderLess(const TabRow& a, const TabRow& b, const std::vector<WindowEntry>& list, const AppOrderList& apps,
                  const WindowOrderList& windows);
void SortRows(std::vector<TabRow>& rows, const std::vector<WindowEntry>& list, const AppOrderList& apps,
              const WindowOrderList& windows);

// Moves row `from` to insertion position `to` and rewrites both orders; false when out of range.
bool MoveRowInOrders(std::vector<TabRow>& rows, const std::vector<WindowEntry>& list, int from, int to,
                     AppOrderList& apps, WindowOrderList& windows);

// Stored forms of the orders.
std::vector<std::wstring> SplitLines(const std::wstring& text);
AppOrderList ParseAppOrder(const std::wstring& text);
WindowOrderList ParseWindowOrder(const std::wstring& text);
std::wstring FormatAppOrder(const AppOrderList& apps);
std::wstring FormatWindowOrder(const WindowOrderList& windows);

// "rows n=%d:" and " [%d]%s%s x%d" per row while the line is at most 439 characters.
std::string RowsLogLine(const std::vector<TabRow>& rows, const std::vector<WindowEntry>& list);
