/*
 * Runs the shared single-instance takeover with this program's own names and a check that
 * recognises its processes by image file name.
 */
#include "tabsbar/single_instance.h"

#include <windows.h>

#include "common/single_instance.h"
#include "tabsbar/bar_config.h"
#include "tabsbar/tab_rows.h"
#include "tabsbar/window_query.h"

namespace {

// Only a process whose image is a Lumvex.exe is ended.
bool ProcessIsBar(DWORD pid) {
  // An empty path leaves the name empty, which counts as no match.
  std::wstring path = Query.processImagePath(pid);
  size_t slash = path.find_last_of(L"\\/");
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  return !name.empty() && CompareNoCase(name, L"Lumvex.exe") == 0;
}

}  // namespace

SingleInstanceResult ReplaceRunningBar() {
  return TakeSingleInstance({L"Local\\Lumvex.SingleInstance", L"LumvexWindow", ProcessIsBar});
}
