// Copying dropped files and folders into a drawer folder.
#pragma once
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

struct DropCopyCounts {
  int copied = 0;        // sources copied whole
  int total = 0;         // sources dropped
  bool refused = false;  // the target lies in one of the sources: nothing was copied
  bool stopped = false;  // the stop flag ended the copy after the file in hand
};

struct DropCopyProgress {
  int sourcesDone = 0;  // sources copied, skipped or failed
  int filesCopied = 0;  // files copied so far, inside folders too
};

struct DropCopyControl {
  const std::atomic<bool>* stop = nullptr;  // set: stop before the next file, keep what was copied
  // Called after each file copied and after each source (on the copying thread).
  void (*progress)(const DropCopyProgress& progress, void* context) = nullptr;
  void* context = nullptr;
};

// Copies the sources that do not already lie in `target` into it. A clashing name gets a free
// "name (2).ext" and nothing is ever overwritten; folders are copied whole, and a folder whose copy
// fails is removed again. A drop whose target is one of the folders or lies below one copies nothing.
DropCopyCounts CopyDroppedFiles(const std::vector<std::wstring>& sources, const std::wstring& target,
                                const DropCopyControl& control = DropCopyControl());
