// Heap records that worker threads post to the drawer window in lParam. Any process on the desktop
// can post to the window, so a record is registered when it is made and the window adopts only a
// value it finds here; anything else is ignored and never freed.
#pragma once
#include <cstdint>

enum PostedRecordKind { kRecordPreviewResult = 1, kRecordContentBatch = 2, kRecordContentJob = 3, kRecordDropDone = 4,
                        kRecordRecentFolders = 5 };

// Registers a record before it is posted (any thread). `release` frees it.
void IssuePostedRecord(PostedRecordKind kind, void* record, void (*release)(void*));

struct AdoptedRecord {
  void* record = nullptr;  // null: the value was not an outstanding record of that kind
  void (*release)(void*) = nullptr;
  void Free() {
    if (record && release) release(record);
    record = nullptr;
  }
};

// The record when `value` was issued with that kind and not adopted yet; an adopted record leaves the
// registry and belongs to the caller.
AdoptedRecord AdoptPostedRecord(PostedRecordKind kind, intptr_t value);

// Adopts and frees the record (a stale or unwanted one); false when the value was never issued.
bool FreePostedRecord(PostedRecordKind kind, intptr_t value);

// Frees every record still registered (shutdown, after the workers ended).
void FreeAllPostedRecords();

// Records issued and not adopted yet.
int OutstandingPostedRecords();
