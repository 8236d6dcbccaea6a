// A stand-in for a program that holds a tool's instance mutex and never shows a window:
//   mutex_holder.exe NAME
// takes the named mutex (waiting up to 20 s while another holds it) and keeps it until it is ended.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR name, int) {
  if (!name || !*name) return 2;
  HANDLE mutex = CreateMutexW(nullptr, TRUE, name);
  if (!mutex) return 1;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    DWORD wait = WaitForSingleObject(mutex, 20000);
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) return 1;
  }
  for (;;) Sleep(60000);
}
