// The search modes and query edits on the drawer's state (no window): chip filter, last query,
// scopes, and the full-disk search over an index built from a fixture tree.
#include "Drawer/search/search_modes.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "Drawer/core/drawer_messages.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/panel_controller.h"
#include "Drawer/search/content_search.h"
#include "Drawer/search/file_index.h"
#include "Drawer/search/full_disk_search.h"
#include "Drawer/search/content_jobs.h"
#include "Drawer/search/content_results.h"
#include "Drawer/window/posted_records.h"
#include "Drawer/window/drawer_notices.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/panel_body_inputs.h"

namespace {

std::wstring Fixture;
void FixtureRoots(std::vector<std::wstring>& out) { out = {Fixture}; }
std::wstring NoFile() { return std::wstring(); }
int ThreadsAsked = 0;
HANDLE NoThread(LPTHREAD_START_ROUTINE, void*) {
  ++ThreadsAsked;
  return nullptr;
}

void Touch(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(h);
}

class SearchModesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    Fixture = std::wstring(temp) + L"search_modes_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(Fixture.c_str(), nullptr);
    CreateDirectoryW((Fixture + L"\\Docs").c_str(), nullptr);
    Touch(Fixture + L"\\Docs\\Quarterly Report.pdf");
    Touch(Fixture + L"\\Docs\\notes.txt");
    IndexFiles = IndexSeam{FixtureRoots, NoFile, NoFile};
  }
  static void TearDownTestSuite() {
    DeleteFileW((Fixture + L"\\Docs\\Quarterly Report.pdf").c_str());
    DeleteFileW((Fixture + L"\\Docs\\notes.txt").c_str());
    RemoveDirectoryW((Fixture + L"\\Docs").c_str());
    RemoveDirectoryW(Fixture.c_str());
  }
  void SetUp() override {
    SetSearchMode(0);
    QueryText.clear();
    LastQuery.clear();
    QuickFilter = 0;
    BrowsePath.clear();
  }
};

TEST_F(SearchModesTest, QueryReplacesChipFilterForGood) {
  QuickFilter = 3;
  SetQuery(L"r", -1);
  EXPECT_EQ(QuickFilter, 0);
  SetQuery(L"", -1);
  EXPECT_EQ(QuickFilter, 0);  // not back when the query is emptied
  EXPECT_EQ(LastQuery, L"r");
  SetQuery(L"a", 7);
  EXPECT_EQ(QueryCaret, 1);  // a caret past the end goes to the end
  QuickFilter = 3;
  SetQuery(L"ab", 0);  // an edit of a running search leaves a chip picked since
  EXPECT_EQ(QuickFilter, 3);
  EXPECT_EQ(QueryCaret, 0);
}

// The remembered query comes back selected, so typing replaces it, and while untouched it does not
// hold the drawer open; text typed in the filter box goes on into a search with the caret at its end.
TEST_F(SearchModesTest, BeginQueryEditBringsBackLastQuerySelected) {
  LastQuery = L"  budget 2024 ";
  BeginQueryEdit();
  EXPECT_EQ(QueryText, L"budget 2024");
  EXPECT_EQ(QueryCaret, 11);
  EXPECT_EQ(QueryAnchor, 0);
  EXPECT_TRUE(QueryRecalled);
  EXPECT_TRUE(SearchFocus);
  EXPECT_EQ(CloseDrawer(), 1);
  EXPECT_TRUE(QueryText.empty());
  EXPECT_FALSE(QueryRecalled);

  SetQuery(L"bud", -1);  // typed
  EXPECT_EQ(CloseDrawer(), 0);
  SetSearchMode(1);
  EXPECT_EQ(QueryText, L"bud");
  EXPECT_EQ(QueryCaret, 3);
  EXPECT_EQ(QueryAnchor, -1);
  EXPECT_FALSE(QueryRecalled);
  SetSearchMode(0);
  BeginQueryEdit();  // back in the filter box: now it is the remembered query
  EXPECT_EQ(QueryAnchor, 0);
  EXPECT_TRUE(QueryRecalled);
}

TEST_F(SearchModesTest, ScopeAndReturn) {
  BrowsePath = Fixture;
  SetSearchMode(1);
  EXPECT_EQ(SearchScope, Fixture);
  EXPECT_EQ(BrowsePath, L"@search");
  SetSearchMode(0);
  EXPECT_EQ(BrowsePath, Fixture);
  EXPECT_TRUE(QueryText.empty());

  BrowsePath = L"::ThisPC";
  SetSearchMode(1);
  EXPECT_TRUE(SearchScope.empty());
  SetSearchMode(0);
  EXPECT_TRUE(BrowsePath.empty());
}

// Runs before the index exists in this process: the first search mode starts its build.
TEST_F(SearchModesTest, ContentModeEnteredBeforeTheIndexStartsItsJobWhenItArrives) {
  ASSERT_FALSE(IndexReady.load());
  ContentJobs.startThread = NoThread;  // the job ends at once
  BrowsePath = Fixture;
  SetSearchMode(2);
  EXPECT_EQ(SearchScope, Fixture);
  EXPECT_EQ(BrowsePath, L"@content");
  EXPECT_EQ(ContentProgress.total, 0);  // no index, no candidates yet
  for (int i = 0; i < 500 && !IndexReady.load(); ++i) {
    OnIndexDone();
    Sleep(10);
  }
  ASSERT_TRUE(IndexReady.load());
  EXPECT_EQ(ContentProgress.total, 2);
  EXPECT_EQ(ContentCandidates.size(), 2u);
  EXPECT_EQ(ThreadsAsked, 2);
  ContentJobs = kRealContentJobSeam;
  // Without a window the job's end went to this thread's queue: handled here.
  MSG msg;
  bool ended = false;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message != WM_APP_EXTRACT_DONE) continue;
    AdoptedRecord job = AdoptPostedRecord(kRecordContentJob, msg.lParam);
    if (job.record) FinishContentJob(job, static_cast<uint32_t>(msg.wParam));
    ended = true;
  }
  EXPECT_TRUE(ended);
  EXPECT_FALSE(IsContentSearchRunning());
  EXPECT_EQ(OutstandingPostedRecords(), 0);
}

TEST_F(SearchModesTest, FullDiskSearchOverBuiltIndex) {
  // The index thread runs over the fixture; without a window the test adopts it itself.
  SetSearchMode(1);
  for (int i = 0; i < 500 && IndexRunning.load() && !IndexReady.load(); ++i) {
    CommitNewIndex();
    Sleep(10);
  }
  ASSERT_TRUE(IndexReady.load());
  EXPECT_FALSE(IndexRunning.load());
  SetQuery(L"REPORT", -1);
  EXPECT_TRUE(DisplayRows.empty());  // the search waits for Enter
  ApplyPendingFilter();
  ASSERT_EQ(DisplayRows.size(), 1u);
  EXPECT_EQ(DisplayRows[0], Fixture + L"\\Docs\\Quarterly Report.pdf");
  EXPECT_EQ(RowLabels, std::vector<std::wstring>{L"Docs\\Quarterly Report.pdf"});  // folder and name
  SetQuery(L" ", -1);
  ApplyPendingFilter();
  EXPECT_EQ(RowsTotal, 0);
  // Adopted once: a later start builds nothing.
  StartIndexBuild(nullptr);
  EXPECT_FALSE(IndexRunning.load());
}

}  // namespace
