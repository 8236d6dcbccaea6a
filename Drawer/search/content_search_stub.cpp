#include "Drawer/search/content_search.h"

#include "Drawer/window/posted_records.h"

// Stand-ins until content search and the index land: no job can be running, no index is built.
void CancelContentSearch() {}

bool MergeContentSearchBatch(AdoptedRecord& batch) {
  batch.Free();
  return false;
}

void FinishContentJob(AdoptedRecord& job, uint32_t) { job.Free(); }

void CommitNewIndex() {}
void ReindexContentScope() {}
