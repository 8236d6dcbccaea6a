#include "Drawer/core/drawer_log.h"

#include <cwchar>
#include <mutex>

#include "Drawer/core/drawer_state.h"
#include "Drawer/core/file_system.h"

namespace {

BOOL WriteLogBytes(HANDLE file, const void* data, DWORD size, DWORD* written) {
  return WriteFile(file, data, size, written, nullptr);
}

// Appends all bytes; false when a write fails or stops short, after the file was cut back to `end`.
bool AppendWhole(HANDLE file, LARGE_INTEGER end, const char* data, DWORD size) {
  while (size > 0) {
    DWORD written = 0;
    if (!LogFileWrite(file, data, size, &written) || written == 0 || written > size) {
      SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
      SetEndOfFile(file);
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

}  // namespace

BOOL (*LogFileWrite)(HANDLE file, const void* data, DWORD size, DWORD* written) = WriteLogBytes;

std::wstring LogFilePath() {
  if (IniPath.empty()) return std::wstring();
  size_t slash = IniPath.find_last_of(L'\\');
  std::wstring folder = slash == std::wstring::npos ? std::wstring() : IniPath.substr(0, slash + 1);
  return folder + L"log.txt";
}

void AppendLogLine(const std::wstring& text) {
  std::wstring path = LogFilePath();
  if (path.empty()) return;
  // Threads log too; one writer at a time, or the file's share mode turns the second away.
  static std::recursive_mutex* writer = new std::recursive_mutex;
  std::lock_guard<std::recursive_mutex> hold(*writer);
  // Another drawer process (a start beside a running one) may be writing its line: it holds the file for
  // a moment, so the line waits for it, up to a second, rather than being lost.
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100; ++attempt) {
    file = OpenPath(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION) break;
    Sleep(10);
  }
  if (file == INVALID_HANDLE_VALUE) return;
  LARGE_INTEGER size;
  if (GetFileSizeEx(file, &size) && size.QuadPart > static_cast<LONGLONG>(kLogLimitBytes)) {
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
  }
  SYSTEMTIME now;
  GetLocalTime(&now);
  wchar_t stamp[16];
  swprintf(stamp, 16, L"[%02d:%02d:%02d] ", now.wHour, now.wMinute, now.wSecond);
  std::wstring line = stamp + text + L"\r\n";
  LARGE_INTEGER zero = {}, end = {};
  if (SetFilePointerEx(file, zero, &end, FILE_END)) {
    AppendWhole(file, end, reinterpret_cast<const char*>(line.data()), static_cast<DWORD>(line.size() * sizeof(wchar_t)));
  }
  CloseHandle(file);
}

unsigned long long ModuleOffset(const void* address) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCWSTR>(address), &module) ||
      !module) {
    return 0;
  }
  return reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(module);
}

LONG WINAPI CrashLogFilter(EXCEPTION_POINTERS* info) {
  wchar_t line[128];
  const EXCEPTION_RECORD* record = info ? info->ExceptionRecord : nullptr;
  DWORD code = record ? record->ExceptionCode : 0;
  void* address = record ? record->ExceptionAddress : nullptr;
  swprintf(line, 128, L"CRASH code=0x%08X addr=%p rva=0x%llX", static_cast<unsigned>(code), address,
           ModuleOffset(address));
  AppendLogLine(line);
  void* frames[16];
  USHORT count = RtlCaptureStackBackTrace(0, 16, frames, nullptr);
  for (USHORT i = 0; i < count; ++i) {
    swprintf(line, 128, L"  bt%02u rva=0x%llX", static_cast<unsigned>(i), ModuleOffset(frames[i]));
    AppendLogLine(line);
  }
  return EXCEPTION_EXECUTE_HANDLER;
}
