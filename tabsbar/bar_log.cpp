/*
 * Appends time-stamped lines to a log file beside the executable, when the registry switch is on.
 * InitBarLog fills in the path and the switch in the shared Bar state, so it has to run before the
 * first BarLog call that should be written. ToUtf8Ring prepares wide text for the %s arguments.
 */
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/hub.h"
#include "common/log_names.h"
#include "common/settings_registry.h"
#include "common/utf.h"
#include "tabsbar/bar_config.h"
#include "tabsbar/bar_state.h"

void InitBarLog() {
  wchar_t module[260] = {};
  DWORD n = GetModuleFileNameW(nullptr, module, 260);
  // A result of 260 means the path was truncated; it is then dropped and the log name stands
  // alone, relative to the current directory.
  std::wstring path(module, n < 260 ? n : 0);
  size_t slash = path.find_last_of(L"\\/");
  path = (slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1)) + kBarLogName;
  wcsncpy(Bar.logPath, path.c_str(), 259);
  // wcsncpy adds no terminator when the source fills the count.
  Bar.logPath[259] = 0;
  Bar.logEnabled = RegReadDword(L"LogEnabled", 0) != 0;
}

void BarLog(const char* format, ...) {
  if (!Bar.logEnabled) return;
  char message[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(message, sizeof(message), format, args);
  va_end(args);
  SYSTEMTIME t;
  GetLocalTime(&t);
  char line[1200];
  snprintf(line, sizeof(line), "[%02d:%02d:%02d.%03d] %s\r\n", t.wHour, t.wMinute, t.wSecond, t.wMilliseconds, message);
  // A bar runs for weeks: the log is moved aside as the hub log is, checked at every line.
  RotateLogFile(Bar.logPath);
  // Opened and closed for each line, so no handle of the bar's own blocks the rotation.
  HANDLE file = CreateFileW(Bar.logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line, static_cast<DWORD>(strlen(line)), &written, nullptr);
  CloseHandle(file);
}

// Up to four results can be used in one log call; the fifth call overwrites the first. The buffers
// are shared without a lock.
const char* ToUtf8Ring(const wchar_t* text) {
  static char ring[4][1024];
  static int next = 0;
  char* out = ring[next];
  next = (next + 1) % 4;
  out[0] = 0;
  if (!text) return out;
  std::string utf8 = WideToUtf8(text);
  // Cut at 1023 bytes without splitting a sequence.
  size_t n = utf8.size();
  if (n > 1023) {
    // A three-byte character starting at byte 1022 has a continuation byte at 1023, so the cut
    // moves back to 1022 and drops it whole.
    n = 1023;
    while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
  }
  memcpy(out, utf8.data(), n);
  out[n] = 0;
  return out;
}
