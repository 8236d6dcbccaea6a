// Same-app folding, representatives, kept orders and their stored forms.
#include "tabsbar/tab_rows.h"

#include <gtest/gtest.h>

namespace {

// Entries named by letters: the app is the letter, the handle is 100 + index.
std::vector<WindowEntry> List(const std::string& apps) {
  std::vector<WindowEntry> list;
  for (size_t i = 0; i < apps.size(); ++i) {
    WindowEntry e;
    // Handles follow the position, so in "AABA" the two leading A windows are 100 and 101; stamps
    // and window orders below refer to windows by these numbers.
    e.hwnd = 100 + i;
    // The letter's code is the process id, so equal letters match by exe name and by process
    // alike.
    e.processId = static_cast<uint32_t>(apps[i]);
    e.exeName = std::wstring(1, static_cast<wchar_t>(apps[i]));
    list.push_back(e);
  }
  return list;
}

// Rows written as "first+count[f]" per row, e.g. "0+2f 2+1 3+1".
std::string Describe(const std::vector<TabRow>& rows) {
  std::string s;
  for (const TabRow& r : rows) {
    if (!s.empty()) s += ' ';
    // The representative is left out of the text, so tests that care about it read rep directly.
    s += std::to_string(r.first) + "+" + std::to_string(r.count) + (r.folded ? "f" : "");
  }
  return s;
}

TEST(TabRows, FoldingKeepsEveryRunOfTheForegroundAppOpen) {
  auto list = List("AABA");
  ActivationOrder none;
  struct Case {
    // Index of the foreground window in the list, -1 for none. With 0, 1 or 3 an A is in front,
    // and both A runs stay open, also the one without that window. The lone A at index 3 is a run
    // of one and is never marked folded.
    int fg;
    const char* rows;
  } cases[] = {
      {-1, "0+2f 2+1 3+1"}, {2, "0+2f 2+1 3+1"}, {0, "0+1 1+1 2+1 3+1"}, {1, "0+1 1+1 2+1 3+1"}, {3, "0+1 1+1 2+1 3+1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(MakeRows(list, c.fg, none)), c.rows) << "fg=" << c.fg;
  EXPECT_EQ(Describe(MakeRows(List("AAA"), -1, none)), "0+3f");
  EXPECT_EQ(Describe(MakeRows(List("ABC"), -1, none)), "0+1 1+1 2+1");
  EXPECT_TRUE(MakeRows({}, -1, none).empty());
}

TEST(TabRows, RepresentativeIsTheLatestActivatedWindowOfTheRow) {
  auto list = List("AAAB");
  ActivationOrder order;
  // Foreground index 3 is the B window, which keeps the three A windows folded into row 0.
  EXPECT_EQ(MakeRows(list, 3, order)[0].rep, 0);  // no stamps: the first window
  order.stamps[101] = 1;                          // A2 then A1
  order.stamps[100] = 2;
  EXPECT_EQ(MakeRows(list, 3, order)[0].rep, 0);
  order.stamps[102] = 5;
  EXPECT_EQ(MakeRows(list, 3, order)[0].rep, 2);
  order.stamps[101] = 5;  // equal stamps: the earlier window wins
  EXPECT_EQ(MakeRows(list, 3, order)[0].rep, 1);
}

TEST(TabRows, SameAppByExeNameIgnoringCaseElseByProcess) {
  WindowEntry a, b;
  a.exeName = L"Notepad";
  b.exeName = L"NOTEPAD";
  a.processId = 1;
  b.processId = 2;
  EXPECT_TRUE(IsSameApp(a, b));
  // With one exe name empty the names cannot decide, so the process ids do: 1 and 2 differ, then 1
  // and 1 match.
  b.exeName.clear();
  EXPECT_FALSE(IsSameApp(a, b));
  b.processId = 1;
  EXPECT_TRUE(IsSameApp(a, b));
}

TEST(TabRows, NewWindowJoinsTheEndOfItsAppsRun) {
  auto list = List("ABAC");
  WindowEntry a = List("A")[0];
  a.processId = 999;  // another process of the same exe
  // The A windows stand at 0 and 2; the new one goes behind the last of them, not behind the first
  // run.
  EXPECT_EQ(InsertIndexFor(list, a), 3u);
  WindowEntry d = List("D")[0];
  EXPECT_EQ(InsertIndexFor(list, d), 4u);
  WindowEntry unnamed;
  unnamed.processId = 'B';
  EXPECT_EQ(InsertIndexFor(list, unnamed), 2u);
}

TEST(TabRows, RankedRowsBeforeUnrankedWithStableTies) {
  auto list = List("ABCD");
  ActivationOrder none;
  auto rows = MakeRows(list, -1, none);
  // The ranks are matched ignoring case: "c" ranks the C row first.
  AppOrderList apps = {L"c", L"A"};
  WindowOrderList windows;
  SortRows(rows, list, apps, windows);
  EXPECT_EQ(Describe(rows), "2+1 0+1 1+1 3+1");  // B and D unranked, in list order

  auto same = List("AAA");
  auto rows2 = MakeRows(same, 0, none);  // three single rows of one app
  // Within one app the handles decide: 102 first, then 100, and the unranked 101 last.
  WindowOrderList order = {102, 100};
  SortRows(rows2, same, {}, order);
  EXPECT_EQ(Describe(rows2), "2+1 0+1 1+1");
}

TEST(TabRows, ExtendAppOrderAddsNewAppsInRowOrder) {
  auto list = List("BAB");
  auto rows = MakeRows(list, -1, ActivationOrder());
  AppOrderList apps = {L"a"};
  // "a" already covers the A row, and the two separate B rows add a single "B".
  ExtendAppOrder(rows, list, apps);
  ASSERT_EQ(apps.size(), 2u);
  EXPECT_EQ(apps[1], L"B");
}

TEST(TabRows, MoveRowCases) {
  auto list = List("ABC");
  struct Case {
    // The target is a gap counted before the row is taken out, so 0 to 3 moves the first of three
    // rows to the end, while 1 to 1 and 1 to 2 both leave row 1 in place. Row 3 and gap 4 are out
    // of range and change nothing.
    int from, to;
    const char* rows;
    bool ok;
  } cases[] = {
      {2, 0, "2+1 0+1 1+1", true}, {0, 3, "1+1 2+1 0+1", true}, {1, 1, "0+1 1+1 2+1", true},
      {1, 2, "0+1 1+1 2+1", true}, {3, 0, "0+1 1+1 2+1", false}, {0, 4, "0+1 1+1 2+1", false},
  };
  for (const Case& c : cases) {
    // The rows are reordered in place, so each case starts from fresh ones.
    auto rows = MakeRows(list, -1, ActivationOrder());
    AppOrderList apps;
    WindowOrderList windows;
    EXPECT_EQ(MoveRowInOrders(rows, list, c.from, c.to, apps, windows), c.ok);
    EXPECT_EQ(Describe(rows), c.rows) << c.from << "->" << c.to;
    if (c.ok) EXPECT_EQ(apps.size(), 3u);
  }
}

TEST(TabRows, MoveRowKeepsTheAppsBlockWhereItsEarliestHandleStood) {
  auto list = List("AAB");
  auto rows = MakeRows(list, 0, ActivationOrder());  // A open: rows A1 A2 B1
  AppOrderList apps;
  WindowOrderList windows = {555, 101, 777, 100};
  ASSERT_TRUE(MoveRowInOrders(rows, list, 2, 0, apps, windows));  // B first
  EXPECT_EQ(Describe(rows), "2+1 0+1 1+1");
  ASSERT_EQ(apps.size(), 2u);
  EXPECT_EQ(apps[0], L"B");
  // The moved B had no kept handle, so 102 is appended; A's handles and the unlisted 555 and 777
  // stay put.
  EXPECT_EQ(windows, (WindowOrderList{555, 101, 777, 100, 102}));
  ASSERT_TRUE(MoveRowInOrders(rows, list, 1, 3, apps, windows));  // A1 behind A2
  EXPECT_EQ(Describe(rows), "2+1 1+1 0+1");
  // A's handles are gathered in their new order where 101 stood, ahead of 777.
  EXPECT_EQ(windows, (WindowOrderList{555, 101, 100, 777, 102}));
}

TEST(TabRows, StoredOrdersRoundTripAndBadLinesAreSkipped) {
  EXPECT_TRUE(ParseAppOrder(L"").empty());
  EXPECT_EQ(ParseAppOrder(L"a\n\nb\r\n"), (AppOrderList{L"a", L"b\r"}));
  // Leading spaces and trailing letters are tolerated, zero and non-numbers are dropped, and -1
  // wraps to the largest handle.
  EXPECT_EQ(ParseWindowOrder(L"12\n0\nabc\n\n  34x\n-1\n"), (WindowOrderList{12, 34, ~WindowHandle(0)}));
  WindowOrderList w = {1, 18446744073709551615ull};
  EXPECT_EQ(FormatWindowOrder(w), L"1\n18446744073709551615\n");
  EXPECT_EQ(ParseWindowOrder(FormatWindowOrder(w)), w);
  EXPECT_EQ(FormatAppOrder({L"x", L"y"}), L"x\ny\n");
}

TEST(TabRows, LogLineListsRowsWithinItsLimit) {
  auto list = List("AAB");
  auto rows = MakeRows(list, -1, ActivationOrder());
  EXPECT_EQ(RowsLogLine(rows, list), "rows n=2: [0]A x2 [1]B* x1");
  std::vector<WindowEntry> many = List(std::string(200, 'Q'));
  // Distinct names give 200 separate rows; with equal names they would fold into one short entry.
  for (size_t i = 0; i < many.size(); ++i) many[i].exeName = L"app" + std::to_wstring(i);
  auto manyRows = MakeRows(many, -1, ActivationOrder());
  std::string line = RowsLogLine(manyRows, many);
  EXPECT_LT(line.size(), 512u);
  // The lower bound checks that the line is filled close to its limit before it is cut.
  EXPECT_GT(line.size(), 439u);
}

}  // namespace
