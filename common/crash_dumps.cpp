#include "common/crash_dumps.h"

#include <dbghelp.h>
#include <shlobj.h>

#include <vector>

#include "common/crash_names.h"

namespace {

// Filled before the filter is installed; the filter only reads it.
wchar_t DumpTag[16] = L"bar";
bool FilterInstalled = false;

typedef BOOL(WINAPI* MiniDumpWriteDumpFn)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                          PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

void WriteDumpInto(HANDLE file, EXCEPTION_POINTERS* exception) {
  HMODULE dbghelp = LoadLibraryW(L"dbghelp.dll");
  if (!dbghelp) return;
  auto write = reinterpret_cast<MiniDumpWriteDumpFn>(
      reinterpret_cast<void*>(GetProcAddress(dbghelp, "MiniDumpWriteDump")));
  if (write) {
    MINIDUMP_EXCEPTION_INFORMATION info = {};
    info.ThreadId = GetCurrentThreadId();
    info.ExceptionPointers = exception;
    info.ClientPointers = FALSE;
    write(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, &info, nullptr, nullptr);
  }
  FreeLibrary(dbghelp);
}

void PruneDumps(const std::wstring& folder) {
  std::vector<DumpFileEntry> dumps;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"\\*.dmp").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    DumpFileEntry entry;
    entry.name = found.cFileName;
    entry.lastWrite = (uint64_t(found.ftLastWriteTime.dwHighDateTime) << 32) | found.ftLastWriteTime.dwLowDateTime;
    dumps.push_back(entry);
  } while (dumps.size() < 4096 && FindNextFileW(find, &found));
  FindClose(find);
  for (const std::wstring& name : DumpsToPrune(dumps, 10, 64)) DeleteFileW((folder + L"\\" + name).c_str());
}

}  // namespace

std::wstring CrashFolder() {
  wchar_t local[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local)) || !local[0]) {
    return std::wstring();
  }
  return std::wstring(local) + L"\\Orvella\\crashes";
}

LONG WINAPI WriteCrashDump(EXCEPTION_POINTERS* exception) {
  std::wstring folder = CrashFolder();
  if (folder.empty()) return EXCEPTION_EXECUTE_HANDLER;
  CreateDirectoryW(folder.substr(0, folder.size() - 8).c_str(), nullptr);  // the "Orvella" parent
  CreateDirectoryW(folder.c_str(), nullptr);

  SYSTEMTIME now;
  GetLocalTime(&now);
  std::wstring path =
      CrashDumpFileName(folder, DumpTag, now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return EXCEPTION_EXECUTE_HANDLER;
  WriteDumpInto(file, exception);
  CloseHandle(file);
  PruneDumps(folder);
  return EXCEPTION_EXECUTE_HANDLER;
}

void InstallCrashDumpFilter(const wchar_t* tag) {
  if (FilterInstalled) return;
  FilterInstalled = true;
  lstrcpynW(DumpTag, tag, 16);
  SetUnhandledExceptionFilter(WriteCrashDump);
}
