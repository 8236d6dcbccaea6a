#include "common/crash_dumps.h"

#include <dbghelp.h>
#include <shlobj.h>

namespace {

// Everything the filter needs is prepared when it is installed: the filter runs on a crashing thread,
// where the heap may be the broken part, so it builds its paths in these buffers only.
const size_t kPathUnits = MAX_PATH + 64;
wchar_t DumpTag[16] = L"bar";
wchar_t ParentFolder[kPathUnits];  // "<local app data>\Orvella"
wchar_t DumpFolder[kPathUnits];    // "...\Orvella\crashes"
wchar_t DumpPattern[kPathUnits];   // "...\crashes\*.dmp"
wchar_t DumpPath[kPathUnits];      // the new dump, then each pruned file
WIN32_FIND_DATAW Found;
bool FilterInstalled = false;

typedef BOOL(WINAPI* MiniDumpWriteDumpFn)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                          PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

// Appends text at out[*at], keeping room for the terminator; false when it does not fit.
bool Append(wchar_t* out, size_t* at, const wchar_t* text) {
  for (; *text; ++text) {
    if (*at + 1 >= kPathUnits) return false;
    out[(*at)++] = *text;
  }
  out[*at] = L'\0';
  return true;
}

bool AppendDigits(wchar_t* out, size_t* at, unsigned value, int digits) {
  wchar_t text[12] = {};
  for (int i = digits - 1; i >= 0; --i) {
    text[i] = static_cast<wchar_t>(L'0' + value % 10);
    value /= 10;
  }
  return Append(out, at, text);
}

// "<folder>\Orvella-<tag>-YYYYMMDD-HHMMSS.dmp" into DumpPath.
bool BuildDumpPath(const SYSTEMTIME& t) {
  size_t at = 0;
  return Append(DumpPath, &at, DumpFolder) && Append(DumpPath, &at, L"\\Orvella-") && Append(DumpPath, &at, DumpTag) &&
         Append(DumpPath, &at, L"-") && AppendDigits(DumpPath, &at, t.wYear, 4) &&
         AppendDigits(DumpPath, &at, t.wMonth, 2) && AppendDigits(DumpPath, &at, t.wDay, 2) &&
         Append(DumpPath, &at, L"-") && AppendDigits(DumpPath, &at, t.wHour, 2) &&
         AppendDigits(DumpPath, &at, t.wMinute, 2) && AppendDigits(DumpPath, &at, t.wSecond, 2) &&
         Append(DumpPath, &at, L".dmp");
}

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

uint64_t LastWrite(const WIN32_FIND_DATAW& f) {
  return (uint64_t(f.ftLastWriteTime.dwHighDateTime) << 32) | f.ftLastWriteTime.dwLowDateTime;
}

// One listing per deletion: while more than ten dumps remain, the oldest (the first among equal times) goes.
void PruneDumps() {
  for (int deletions = 0; deletions < 64; ++deletions) {
    HANDLE find = FindFirstFileW(DumpPattern, &Found);
    if (find == INVALID_HANDLE_VALUE) return;
    int count = 0;
    uint64_t oldest = 0;
    wchar_t oldestName[MAX_PATH] = {};
    do {
      if (Found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      uint64_t when = LastWrite(Found);
      if (count == 0 || when < oldest) {
        oldest = when;
        lstrcpynW(oldestName, Found.cFileName, MAX_PATH);
      }
      ++count;
    } while (count < 4096 && FindNextFileW(find, &Found));
    FindClose(find);
    if (count <= 10) return;
    size_t at = 0;
    if (!Append(DumpPath, &at, DumpFolder) || !Append(DumpPath, &at, L"\\") || !Append(DumpPath, &at, oldestName)) {
      return;
    }
    if (!DeleteFileW(DumpPath)) return;
  }
}

// Fills the folder buffers; false when the folder lookup fails or a path does not fit.
bool PrepareDumpFolder() {
  wchar_t local[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local)) || !local[0]) {
    return false;
  }
  size_t at = 0;
  if (!Append(ParentFolder, &at, local) || !Append(ParentFolder, &at, L"\\Orvella")) return false;
  at = 0;
  if (!Append(DumpFolder, &at, ParentFolder) || !Append(DumpFolder, &at, L"\\crashes")) return false;
  at = 0;
  return Append(DumpPattern, &at, DumpFolder) && Append(DumpPattern, &at, L"\\*.dmp");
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
  if (!DumpFolder[0]) return EXCEPTION_EXECUTE_HANDLER;
  CreateDirectoryW(ParentFolder, nullptr);
  CreateDirectoryW(DumpFolder, nullptr);

  SYSTEMTIME now;
  GetLocalTime(&now);
  if (!BuildDumpPath(now)) return EXCEPTION_EXECUTE_HANDLER;
  HANDLE file = CreateFileW(DumpPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return EXCEPTION_EXECUTE_HANDLER;
  WriteDumpInto(file, exception);
  CloseHandle(file);
  PruneDumps();
  return EXCEPTION_EXECUTE_HANDLER;
}

void InstallCrashDumpFilter(const wchar_t* tag) {
  if (FilterInstalled) return;
  FilterInstalled = true;
  lstrcpynW(DumpTag, tag, 16);
  if (!PrepareDumpFolder()) DumpFolder[0] = L'\0';
  SetUnhandledExceptionFilter(WriteCrashDump);
}
