// Copying dropped files and folders into a drawer folder.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Drawer/core/file_copy.h"

// A dropped source, or a name inside a dropped folder, that was not copied, with its Win32 error (or
// one of action_errors.h).
struct DropFailure {
  std::wstring name;
  uint32_t error = 0;
};

struct DropCopyCounts {
  int copied = 0;        // sources copied (a folder without the names of it in `failures`)
  int total = 0;         // sources dropped
  bool refused = false;  // the target lies in one of the sources: nothing was copied
  bool stopped = false;  // the stop flag ended the copy; the source in hand was taken back
  std::vector<DropFailure> failures;  // the first kDropFailuresKept of them
  int failedNames = 0;                // all of them
};
const int kDropFailuresKept = 16;

struct DropCopyProgress {
  int sourcesDone = 0;  // sources copied, skipped or failed
  int filesCopied = 0;  // files copied so far, inside folders too
};

struct DropCopyControl {
  // Set: the source in hand is cancelled and taken back; the sources copied whole before it stay.
  const std::atomic<bool>* stop = nullptr;
  // Called after each file copied and after each source (on the copying thread).
  void (*progress)(const DropCopyProgress& progress, void* context) = nullptr;
  void* context = nullptr;
};

// The copy of one file (CopyFileWithProgress); tests put in copies that fail part-way.
extern BOOL (*DropFileCopy)(const wchar_t* from, const wchar_t* to, CopyGoOn goOn, void* context);
// The move that gives a whole copy its name (MovePathNoReplace), and the pause before it is tried again
// while another program's handle blocks it; tests put in moves that fail.
extern BOOL (*DropRename)(const std::wstring& from, const std::wstring& to);
extern DWORD DropRenameWaitMs;

// Copies the sources that do not already lie in `target` into it. Each is written under a temporary
// name (CopyTemporaryName), named on the record while it is in hand, and given its own only when whole:
// a clashing name gets a free "name (2).ext" and nothing is ever overwritten; folders are copied whole,
// with their times and attributes. A source whose copy fails or is stopped leaves nothing behind but the
// files copied whole whose source changed or went meanwhile, which stay under the source's name (and
// are logged). A name inside a folder that cannot be copied (a clash of case, a reserved, refused or held
// name, a file whose source changed while it was copied) is skipped and the rest copied; a full disk
// ends the source. Each source or name not copied is in `failures`. A drop whose target is one of the
// folders or lies below one copies nothing.
DropCopyCounts CopyDroppedFiles(const std::vector<std::wstring>& sources, const std::wstring& target,
                                const DropCopyControl& control = DropCopyControl());

// Removes the temporaries that the record beside drawers.ini names (copies cut by a hard stop), logging
// each, and keeps on the record those that could not be removed. Nothing else is touched; a link under
// such a name is neither entered nor removed.
void RemoveCopyLeftovers();
