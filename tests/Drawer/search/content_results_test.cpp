#include "Drawer/search/content_results.h"

#include <gtest/gtest.h>

namespace {

void ResetContent() {
  ContentStore = ContentStoreRecord();
  ContentCandidates.clear();
  ContentResults = ContentResultState();
  ++ContentGeneration;
}

void AddDocument(const std::wstring& path, const std::string& body) {
  ContentStore.paths.push_back(path);
  ContentStore.texts.push_back(ContentStoreText(path, body));
}

// Counts the texts the matcher is run over by making each store text unique to the query.
TEST(ContentSearch, IncrementalAndRecomputed) {
  ResetContent();
  ContentCandidates = {L"C:\\s\\Alpha.txt", L"C:\\s\\budget.xlsx", L"C:\\s\\scan.pdf"};
  AddDocument(L"C:\\s\\Alpha.txt", "quarterly budget figures");
  std::vector<std::wstring> rows;
  EXPECT_EQ(RunContentSearchOver(L"budget", rows, 300), 2u);  // body of Alpha, name of budget.xlsx
  EXPECT_EQ(rows, (std::vector<std::wstring>{L"C:\\s\\Alpha.txt", L"C:\\s\\budget.xlsx"}));
  EXPECT_EQ(ContentResults.bodyHits, std::set<std::wstring>{L"C:\\s\\Alpha.txt"});
  EXPECT_EQ(ContentResults.scanned, 1u);

  // A batch arrives: only the new entry is matched; a path already found by name is not doubled.
  AddDocument(L"C:\\s\\budget.xlsx", "nothing here");
  ContentStore.texts[0] = "alpha.txt\nchanged behind the search's back";  // not re-tested
  EXPECT_EQ(RunContentSearchOver(L"budget", rows, 300), 2u);
  EXPECT_EQ(ContentResults.scanned, 2u);
  EXPECT_EQ(ContentResults.bodyHits.count(L"C:\\s\\budget.xlsx"), 0u);  // matched by its name line only

  // One character more recomputes from the store.
  EXPECT_EQ(RunContentSearchOver(L"budgets", rows, 300), 0u);
  EXPECT_EQ(RunContentSearchOver(L"  ", rows, 300), 0u);
  EXPECT_TRUE(rows.empty());
}

TEST(ContentSearch, NewStoreOfSameSizeIsNotKept) {
  ResetContent();
  ContentCandidates = {L"C:\\a\\one.txt"};
  AddDocument(L"C:\\a\\one.txt", "apple");
  std::vector<std::wstring> rows;
  EXPECT_EQ(RunContentSearchOver(L"apple", rows, 300), 1u);
  // A new scope of the same size: another job's store and candidates.
  ContentStore = ContentStoreRecord();
  ContentCandidates = {L"C:\\b\\two.txt"};
  ++ContentGeneration;
  AddDocument(L"C:\\b\\two.txt", "pear");
  EXPECT_EQ(RunContentSearchOver(L"apple", rows, 300), 0u);
  EXPECT_TRUE(rows.empty());
}

TEST(ContentSearch, ShownRowsAndNameOrder) {
  ResetContent();
  for (int i = 0; i < 350; ++i) {
    std::wstring path = L"C:\\d\\note" + std::to_wstring(349 - i) + L".txt";
    ContentCandidates.push_back(path);
    AddDocument(path, "text");
  }
  std::vector<std::wstring> rows;
  EXPECT_EQ(RunContentSearchOver(L"text", rows, 300), 350u);
  ASSERT_EQ(rows.size(), 300u);
  EXPECT_EQ(rows[0], L"C:\\d\\note0.txt");
}

}  // namespace
