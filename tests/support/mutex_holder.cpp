// A stand-in for a program that holds a tool's instance mutexes and never shows a window:
//   mutex_holder.exe NAME [NAME...]
// takes each named mutex (waiting up to 20 s while another holds it) and keeps them until it is ended.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR names, int) {
  if (!names || !*names) return 2;
  std::wstring all = names;
  for (size_t start = 0; start < all.size();) {
    size_t end = all.find(L' ', start);
    if (end == std::wstring::npos) end = all.size();
    std::wstring name = all.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
    if (!mutex) return 1;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
      DWORD wait = WaitForSingleObject(mutex, 20000);
      if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) return 1;
    }
  }
  for (;;) Sleep(60000);
}
