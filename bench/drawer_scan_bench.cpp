// The scan and split of a drawer folder beside a bare FindFirstFileW/FindNextFileW walk of the same folder.
#include <windows.h>

#include <cstdio>
#include <string>

#include "Drawer/core/drawer_folders.h"
#include "Drawer/core/drawer_state.h"
#include "tests/Drawer/core/drawer_files.h"

namespace {

double Now() {
  LARGE_INTEGER t, f;
  QueryPerformanceCounter(&t);
  QueryPerformanceFrequency(&f);
  return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

void Fill(const std::wstring& folder, int count) {
  // No web pages: their sniffing reads the file and is not part of the listing cost.
  const wchar_t* extensions[] = {L"docx", L"jpg", L"png", L"mp4", L"zip", L"exe", L"lnk", L"txt", L"pdf", L"dat"};
  CreateDirectoryW(folder.c_str(), nullptr);
  for (int i = 0; i < count; ++i) {
    std::wstring path = folder + L"\\file" + std::to_wstring(i) + L"." + extensions[i % 10];
    if (i % 50 == 0) {
      CreateDirectoryW((folder + L"\\dir" + std::to_wstring(i)).c_str(), nullptr);
    }
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
  }
}

size_t BareWalk(const std::wstring& folder) {
  size_t n = 0;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  do ++n;
  while (FindNextFileW(find, &found));
  FindClose(find);
  return n;
}

}  // namespace

int main() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  DrawerTabs = {{L"Inbox", 0xD47800, -1, {}}, {L"Documents", 0, 0, {}}, {L"Images", 0, 1, {}},
                {L"Folders", 0, 6, {}}};
  std::printf("%8s %10s %12s %12s %7s\n", "files", "entries", "bare ms", "scan ms", "ratio");
  for (int count : {1000, 10000, 50000}) {
    std::wstring folder = std::wstring(temp) + L"drawer_scan_bench_" + std::to_wstring(count);
    drawertest::RemoveTree(folder);
    Fill(folder, count);
    DrawerRoot = folder;
    double bare = 1e30, scan = 1e30;
    size_t entries = 0;
    for (int round = 0; round < 5; ++round) {
      double t0 = Now();
      entries = BareWalk(folder);
      double t1 = Now();
      RescanDrawer();
      double t2 = Now();
      if (t1 - t0 < bare) bare = t1 - t0;
      if (t2 - t1 < scan) scan = t2 - t1;
    }
    std::printf("%8d %10zu %12.2f %12.2f %7.2f\n", count, entries, bare, scan, scan / bare);
    std::fflush(stdout);
    drawertest::RemoveTree(folder);
  }
  return 0;
}
