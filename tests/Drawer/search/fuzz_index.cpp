// Input: the bytes of a fileindex.bin (even first byte) or an archindex.bin (odd), after that byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Drawer/search/index_files.h"
#include "Drawer/search/live_index.h"
#include "tests/support/fuzz_work_budget.h"

// The first byte only picks the format, so the parsers get size - 1 bytes, which may be none.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWorkBudget budget(size);
  if (size == 0) return 0;
  const char* text = reinterpret_cast<const char*>(data + 1);
  if (data[0] % 2 == 0) {
    IndexEntries e;
    if (ParseFileIndex(text, size - 1, e)) {
      // The three lists run in parallel, one element per path, and later steps index them
      // together.
      if (e.paths.size() != e.isDir.size() || e.paths.size() != e.dirTimes.size()) __builtin_trap();
      IndexEntries back;
      std::string again = FileIndexText(e);
      // Entries are compared after a second parse instead of comparing the texts, since accepted
      // input need not be written the way FileIndexText writes it.
      if (!ParseFileIndex(again.data(), again.size(), back) || back.paths != e.paths) __builtin_trap();
      LiveIndex index;
      BuildLiveIndex(e, {}, index);
      FullDiskCollector c;
      if (BeginFullDiskSearch(L"a re:b.", c)) CollectIndexed(index, c);
    }
  } else {
    ArchiveIndex index;
    if (ParseArchiveIndex(text, size - 1, index)) {
      std::string again = ArchiveIndexText(index);
      ArchiveIndex back;
      // Only the number of archives is compared here, not their contents.
      if (!ParseArchiveIndex(again.data(), again.size(), back) || back.size() != index.size()) __builtin_trap();
    }
  }
  return 0;
}
