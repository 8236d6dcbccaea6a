// A stand-in file manager and file handler for the tests: writes the argv it received, one
// argument a line in UTF-8 (CommandLineToArgvW's split, program first), to the file named by
// ARGV_RECORD, through a temporary file so a reader never sees half of it.
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return std::string();
  std::string out(static_cast<size_t>(n - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
  return out;
}

}  // namespace

int wmain() {
  wchar_t target[MAX_PATH] = {};
  if (!GetEnvironmentVariableW(L"ARGV_RECORD", target, MAX_PATH)) return 2;
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) return 3;
  std::string text;
  for (int i = 0; i < argc; ++i) text += Utf8(argv[i]) + "\n";
  LocalFree(argv);
  std::wstring temporary = std::wstring(target) + L".part";
  HANDLE h = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 4;
  DWORD written = 0;
  WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(h);
  return MoveFileExW(temporary.c_str(), target, MOVEFILE_REPLACE_EXISTING) ? 0 : 5;
}
