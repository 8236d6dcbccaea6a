#include "Drawer/core/single_instance.h"

#include <windows.h>

#include <string>

#include "common/process_image.h"
#include "common/single_instance.h"
#include "Drawer/core/text_helpers.h"

namespace {

// Only a drawer is ended; another program that took the class name is left alone.
bool MayEnd(DWORD pid) { return ProcessIsDrawer(pid); }

}  // namespace

bool ProcessIsDrawer(unsigned long pid) {
  std::wstring image = ProcessImagePath(pid);
  return !image.empty() && WideCompareNoCase(FileNameOf(image), L"Caskel.exe") == 0;
}

bool ReplaceRunningInstance(bool* replaced, unsigned long* skippedPid, std::wstring* note) {
  SingleInstanceResult result = TakeSingleInstance({L"Caskel.SingleInstance", L"CASKEL", MayEnd});
  *replaced = result.replaced;
  *skippedPid = result.skippedPid;
  *note = SingleInstanceNote(result, GetCurrentProcessId());
  return result.run;
}
