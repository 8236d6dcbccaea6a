/*
 * Turns the flat window list into tab rows and keeps the user's order of them. MakeRows folds
 * neighbouring windows of one app, SortRows applies the kept app and window orders, and
 * MoveRowInOrders changes both orders after a move. Rows hold indexes into the list, so they are
 * valid only with the list they were made from, unchanged. The parse and format functions convert
 * the orders to and from text with one entry per line.
 */
#include "tabsbar/tab_rows.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "common/utf.h"

namespace {

wchar_t FoldAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// Each entry is compared with the first of the run, and the result is at least 1, so callers that
// step by it make progress.
int RunLength(const std::vector<WindowEntry>& list, size_t i) {
  size_t j = i + 1;
  while (j < list.size() && IsSameApp(list[i], list[j])) ++j;
  return static_cast<int>(j - i);
}

// A missing name gives apps.size(), which sorts behind every known app.
size_t IndexOfApp(const AppOrderList& apps, const std::wstring& name) {
  for (size_t i = 0; i < apps.size(); ++i) {
    if (CompareNoCase(apps[i], name) == 0) return i;
  }
  return apps.size();
}

int IndexOfWindow(const WindowOrderList& windows, WindowHandle h) {
  for (size_t i = 0; i < windows.size() && i < static_cast<size_t>(INT_MAX); ++i) {
    if (windows[i] == h) return static_cast<int>(i);
  }
  return INT_MAX;
}

}  // namespace

// Folding to lower case also affects the order: `_` sorts before letters, which it would not do
// against A-Z. If one name is the start of the other, the shorter is less.
int CompareNoCase(const std::wstring& a, const std::wstring& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    wchar_t x = FoldAscii(a[i]), y = FoldAscii(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Process ids decide as soon as one of the names is empty.
bool IsSameApp(const WindowEntry& a, const WindowEntry& b) {
  if (!a.exeName.empty() && !b.exeName.empty()) return CompareNoCase(a.exeName, b.exeName) == 0;
  return a.processId == b.processId;
}

// Walking backwards finds the last match, so a new window lands behind its group and the group
// stays adjacent, as the folding needs.
size_t InsertIndexFor(const std::vector<WindowEntry>& list, const WindowEntry& entry) {
  for (size_t i = list.size(); i-- > 0;) {
    const WindowEntry& e = list[i];
    if (e.processId == entry.processId) return i + 1;
    if (!e.exeName.empty() && !entry.exeName.empty() && CompareNoCase(e.exeName, entry.exeName) == 0) return i + 1;
  }
  return list.size();
}

std::vector<TabRow> MakeRows(const std::vector<WindowEntry>& list, int fg, const ActivationOrder& order) {
  std::vector<TabRow> rows;
  if (list.empty()) return rows;
  std::vector<bool> folded(list.size(), false);
  for (size_t i = 0; i < list.size();) {
    int run = RunLength(list, i);
    // The test is by app and not by run, so separate runs of the foreground app stay open too.
    bool keepOpen = fg >= 0 && static_cast<size_t>(fg) < list.size() && IsSameApp(list[fg], list[i]);
    if (!keepOpen && run >= 2) folded[i] = true;
    i += run;
  }
  // Only the first index of a folded run is marked. For apps A A B C C with fg 0, the rows start
  // at 0, 1, 2 and 3, and the last one is folded with count 2.
  for (size_t b = 0; b < list.size();) {
    TabRow row;
    row.first = row.rep = static_cast<int32_t>(b);
    if (folded[b]) {
      row.folded = true;
      row.count = RunLength(list, b);
    }
    rows.push_back(row);
    b += row.count;
  }
  for (TabRow& row : rows) {
    if (row.count <= 1) continue;
    bool found = false;
    int32_t best = 0;
    for (int32_t k = row.first; k < row.first + row.count; ++k) {
      auto it = order.stamps.find(list[k].hwnd);
      if (it == order.stamps.end()) continue;
      // The highest stamp picks the window that stands for the folded row; without any stamp, rep
      // stays at the first window.
      if (!found || it->second > best) {
        found = true;
        best = it->second;
        row.rep = k;
      }
    }
  }
  return rows;
}

int CountFolded(const std::vector<TabRow>& rows) {
  int n = 0;
  for (const TabRow& r : rows) n += r.folded ? 1 : 0;
  return n;
}

void ExtendAppOrder(const std::vector<TabRow>& rows, const std::vector<WindowEntry>& list, AppOrderList& apps) {
  for (const TabRow& r : rows) {
    const std::wstring& name = list[r.rep].exeName;
    if (IndexOfApp(apps, name) == apps.size()) apps.push_back(name);
  }
}

// The app order decides first, then the window order. Apps missing from the order share one index
// and so fall through to the windows; a known window precedes an unknown one, and two unknown ones
// compare as equal.
bool RowOrderLess(const TabRow& a, const TabRow& b, const std::vector<WindowEntry>& list, const AppOrderList& apps,
                  const WindowOrderList& windows) {
  if (!apps.empty()) {
    size_t ia = IndexOfApp(apps, list[a.rep].exeName);
    size_t ib = IndexOfApp(apps, list[b.rep].exeName);
    if (ia != ib) return ia < ib;
  }
  if (windows.empty()) return false;
  int wa = IndexOfWindow(windows, list[a.rep].hwnd);
  int wb = IndexOfWindow(windows, list[b.rep].hwnd);
  if (wb != INT_MAX) return wa < wb;
  return wa != INT_MAX;
}

void SortRows(std::vector<TabRow>& rows, const std::vector<WindowEntry>& list, const AppOrderList& apps,
              const WindowOrderList& windows) {
  // The sort must be stable: rows that compare as equal keep their list order.
  std::stable_sort(rows.begin(), rows.end(), [&](const TabRow& a, const TabRow& b) {
    return RowOrderLess(a, b, list, apps, windows);
  });
}

bool MoveRowInOrders(std::vector<TabRow>& rows, const std::vector<WindowEntry>& list, int from, int to,
                     AppOrderList& apps, WindowOrderList& windows) {
  int count = static_cast<int>(rows.size());
  if (from < 0 || to < 0 || from >= count || to > count) return false;
  TabRow moved = rows[from];
  rows.erase(rows.begin() + from);
  // `to` counts positions before the removal, so a move to the right loses one. With 4 rows, from
  // 1 to 3 inserts at 2; `to` equal to the row count means the end.
  int at = from < to ? std::min(count - 1, to - 1) : std::min(count - 1, to);
  rows.insert(rows.begin() + at, moved);

  // The app order is rebuilt from the rows alone, so apps without a row drop out of it.
  apps.clear();
  ExtendAppOrder(rows, list, apps);

  const std::wstring& app = list[moved.rep].exeName;
  // Collects the representatives of the moved app's rows in their new order; the other windows of
  // a folded row are not included.
  std::vector<WindowHandle> block;
  for (const TabRow& r : rows) {
    if (CompareNoCase(list[r.rep].exeName, app) == 0) block.push_back(list[r.rep].hwnd);
  }
  int pos = INT_MAX;
  // The smallest old index is taken before the removal. No block window stands in front of it, so
  // it still fits afterwards: windows 9 4 7 5 with block 5 4 give position 1, and the result is 9
  // 5 4 7. If none was known, the block goes to the end.
  for (WindowHandle h : block) pos = std::min(pos, IndexOfWindow(windows, h));
  windows.erase(std::remove_if(windows.begin(), windows.end(),
                               [&](WindowHandle h) { return std::find(block.begin(), block.end(), h) != block.end(); }),
                windows.end());
  size_t insertAt = std::min(static_cast<size_t>(pos), windows.size());
  windows.insert(windows.begin() + insertAt, block.begin(), block.end());
  return true;
}

std::vector<std::wstring> SplitLines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  size_t start = 0;
  // Empty lines are skipped, and a last line without a line break still counts.
  while (start <= text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

AppOrderList ParseAppOrder(const std::wstring& text) { return SplitLines(text); }

WindowOrderList ParseWindowOrder(const std::wstring& text) {
  WindowOrderList windows;
  for (const std::wstring& line : SplitLines(text)) {
    // As "%llu" scans: optional blanks, an optional sign, then decimal digits; the rest is ignored.
    size_t i = 0;
    while (i < line.size() && (line[i] == L' ' || line[i] == L'\t' || line[i] == L'\r' || line[i] == L'\v' ||
                               line[i] == L'\f'))
      ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == L'+' || line[i] == L'-')) negative = line[i++] == L'-';
    if (i >= line.size() || line[i] < L'0' || line[i] > L'9') continue;
    unsigned long long value = 0;
    bool overflow = false;
    for (; i < line.size() && line[i] >= L'0' && line[i] <= L'9'; ++i) {
      unsigned digit = static_cast<unsigned>(line[i] - L'0');
      // Tests before multiplying whether value * 10 + digit would exceed the 64-bit maximum; once
      // it would, the value stays at that maximum.
      if (value > (~0ULL - digit) / 10) overflow = true;
      value = overflow ? ~0ULL : value * 10 + digit;
    }
    // The unsigned subtraction wraps, so -1 becomes the largest 64-bit value.
    if (negative) value = 0ULL - value;
    // Zero is no window handle and is dropped.
    if (value != 0) windows.push_back(static_cast<WindowHandle>(value));
  }
  return windows;
}

std::wstring FormatAppOrder(const AppOrderList& apps) {
  std::wstring text;
  // An empty name writes a blank line, which SplitLines skips on reading.
  for (const std::wstring& name : apps) text += name + L"\n";
  return text;
}

std::wstring FormatWindowOrder(const WindowOrderList& windows) {
  std::wstring text;
  for (WindowHandle h : windows) text += std::to_wstring(static_cast<unsigned long long>(h)) + L"\n";
  return text;
}

std::string RowsLogLine(const std::vector<TabRow>& rows, const std::vector<WindowEntry>& list) {
  char buffer[512];
  int used = snprintf(buffer, sizeof(buffer), "rows n=%d:", static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size() && used >= 0 && used <= 439; ++i) {
    const TabRow& r = rows[i];
    std::string name = WideToUtf8(list[r.rep].exeName);
    // The star marks a row that is not folded: ` [0]editor* x1` against ` [1]editor x3`.
    int n = snprintf(buffer + used, sizeof(buffer) - used, " [%d]%s%s x%d", static_cast<int>(i), name.c_str(),
                     r.folded ? "" : "*", r.count);
    if (n < 0) break;
    // snprintf returns the length it wanted to write, even when it cut the text. Capping at 511
    // keeps the offset inside the buffer and, being above 439, ends the loop.
    used = std::min(used + n, static_cast<int>(sizeof(buffer)) - 1);
  }
  return std::string(buffer);
}
