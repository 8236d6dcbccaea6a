// The content-extraction job of the content search and the full-disk index.
#pragma once
#include <cstdint>

struct AdoptedRecord;

void CancelContentSearch();
// Merges an adopted ContentIndexBatch and frees it; true when the stored texts changed.
bool MergeContentSearchBatch(AdoptedRecord& batch);
// The finished job: when it is the current one, records the failures; frees it either way.
void FinishContentJob(AdoptedRecord& job, uint32_t failures);
// A new full-disk index is ready: swaps it in and re-runs what waits for it.
void CommitNewIndex();
// Content search: extracts the scope's documents again and re-runs the search.
void ReindexContentScope();
