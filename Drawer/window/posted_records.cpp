/*
 * Keeps a locked map from each record's address to its kind and release function, and hands every
 * registered record out at most once. Issuing adds the entry; adopting removes it and passes
 * ownership to the caller, and FreePostedRecord builds on that.
 */
#include "Drawer/window/posted_records.h"

#include <map>
#include <mutex>

namespace {

struct Entry {
  PostedRecordKind kind;
  void (*release)(void*);
};

// Workers register while the window adopts, so the map is guarded.
std::mutex registryLock;
std::map<intptr_t, Entry>& Registry() {
  static std::map<intptr_t, Entry> records;
  return records;
}

}  // namespace

void IssuePostedRecord(PostedRecordKind kind, void* record, void (*release)(void*)) {
  if (!record) return;
  std::lock_guard<std::mutex> hold(registryLock);
  Registry()[reinterpret_cast<intptr_t>(record)] = Entry{kind, release};
}

AdoptedRecord AdoptPostedRecord(PostedRecordKind kind, intptr_t value) {
  AdoptedRecord adopted;
  if (value == 0) return adopted;
  std::lock_guard<std::mutex> hold(registryLock);
  auto it = Registry().find(value);
  // On a wrong kind the entry stays, so an adopter asking for the right kind can still get it.
  if (it == Registry().end() || it->second.kind != kind) return adopted;
  adopted.record = reinterpret_cast<void*>(value);
  adopted.release = it->second.release;
  Registry().erase(it);
  return adopted;
}

bool FreePostedRecord(PostedRecordKind kind, intptr_t value) {
  AdoptedRecord adopted = AdoptPostedRecord(kind, value);
  if (!adopted.record) return false;
  adopted.Free();
  return true;
}

void FreeAllPostedRecords() {
  // Swapped out under the lock but released after it, so a release function that calls back into
  // the registry can't deadlock.
  std::map<intptr_t, Entry> all;
  {
    std::lock_guard<std::mutex> hold(registryLock);
    all.swap(Registry());
  }
  for (auto& [value, entry] : all) {
    if (entry.release) entry.release(reinterpret_cast<void*>(value));
  }
}

int OutstandingPostedRecords() {
  std::lock_guard<std::mutex> hold(registryLock);
  return static_cast<int>(Registry().size());
}
