// The window adopts only records it issued.
#include <gtest/gtest.h>

#include <cstdint>

#include "Drawer/window/posted_records.h"

namespace {

// Two tests issue heap ints as records and count, through a shared free callback, how often they
// are released. The issued records live in a list shared by both tests, so each test zeroes the
// count first and ends with nothing outstanding.
int freed = 0;
void CountingFree(void* p) {
  ++freed;
  delete static_cast<int*>(p);
}

TEST(PostedRecords, OnlyIssuedValuesOfTheRightKindAreAdoptedOrFreed) {
  freed = 0;
  int* issued = new int(7);
  IssuePostedRecord(kRecordContentBatch, issued, CountingFree);
  int stranger = 5;  // what another process might post

  // A refused value must leave the list as it was: the wrong-kind call passes the real pointer,
  // yet the adoption further down still finds it.
  EXPECT_FALSE(AdoptPostedRecord(kRecordContentBatch, reinterpret_cast<intptr_t>(&stranger)).record);
  EXPECT_FALSE(AdoptPostedRecord(kRecordContentBatch, 0).record);
  EXPECT_FALSE(AdoptPostedRecord(kRecordPreviewResult, reinterpret_cast<intptr_t>(issued)).record);  // wrong kind
  EXPECT_FALSE(FreePostedRecord(kRecordContentBatch, reinterpret_cast<intptr_t>(&stranger)));
  EXPECT_EQ(freed, 0);

  AdoptedRecord a = AdoptPostedRecord(kRecordContentBatch, reinterpret_cast<intptr_t>(issued));
  ASSERT_EQ(a.record, issued);
  // Posted twice, adopted once: the second value is no longer outstanding.
  EXPECT_FALSE(AdoptPostedRecord(kRecordContentBatch, reinterpret_cast<intptr_t>(issued)).record);
  // Adoption takes the record off the list without freeing it; the count goes from 0 to 1 only
  // here.
  a.Free();
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(OutstandingPostedRecords(), 0);
}

TEST(PostedRecords, StaleRecordsAreFreedAndShutdownFreesTheRest) {
  freed = 0;
  int* stale = new int(1);
  IssuePostedRecord(kRecordPreviewResult, stale, CountingFree);
  EXPECT_TRUE(FreePostedRecord(kRecordPreviewResult, reinterpret_cast<intptr_t>(stale)));
  EXPECT_EQ(freed, 1);
  IssuePostedRecord(kRecordContentJob, new int(2), CountingFree);
  IssuePostedRecord(kRecordContentBatch, new int(3), CountingFree);
  EXPECT_EQ(OutstandingPostedRecords(), 2);
  FreeAllPostedRecords();
  // One from the stale record plus the two still outstanding at shutdown.
  EXPECT_EQ(freed, 3);
  EXPECT_EQ(OutstandingPostedRecords(), 0);
}

}  // namespace
