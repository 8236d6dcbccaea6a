/*
 * Sets up the process-wide Hub context and provides the log and the start-up entry that depend on
 * it. HubInit fills the context first, then reads the settings, rotates the log and starts the
 * background work, because the helpers and threads take the folder, tool and log name from Hub
 * without a lock. HubLog opens, appends and closes the file for each line, so no log handle is
 * shared between threads.
 */
#include "common/hub.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "common/crash_dumps.h"
#include "common/hub_text.h"
#include "common/log_names.h"
#include "common/settings_registry.h"
#include "common/updater.h"
#include "common/utf.h"

HubContext Hub;

namespace {

const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::wstring HubLogPath() {
  // Before HubInit has set the folder, the log name is relative to the current directory.
  if (Hub.exeFolder.empty()) return Hub.logName;
  return Hub.exeFolder + L"\\" + Hub.logName;
}

}  // namespace

void RotateLogFile(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  // A log that does not exist yet ends here, with nothing to move.
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return;
  if (!HubLogNeedsRotation(data.nFileSizeLow, data.nFileSizeHigh)) return;
  std::wstring old = path + kRotatedLogSuffix;
  DeleteFileW(old.c_str());
  MoveFileExW(path.c_str(), old.c_str(), MOVEFILE_REPLACE_EXISTING);
}

namespace {

std::wstring ExpectedRunEntry() { return RunEntryText(Hub.exeFolder, HubToolName(Hub.tool)); }

}  // namespace

float MainWindowScale() {
  typedef UINT(WINAPI * GetDpiForWindowFn)(HWND);
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  // Looked up at run time because older Windows versions do not export it; a direct import would
  // keep the program from starting there.
  auto getDpi = user32 ? reinterpret_cast<GetDpiForWindowFn>(
                             reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")))
                       : nullptr;
  if (!getDpi || !Hub.mainWindow) return 1.0f;
  UINT dpi = getDpi(Hub.mainWindow);
  // 144 DPI gives 1.5.
  return dpi ? dpi / 96.0f : 1.0f;
}

const wchar_t* HubToolName(HubTool tool) { return tool == HubToolTabsBar ? L"Lumvex" : L"Caskel"; }

void HubInit(HINSTANCE instance, HWND mainWindow, HubTool tool) {
  static bool started = false;
  if (started) return;
  started = true;
  Hub.instance = instance;
  Hub.mainWindow = mainWindow;
  Hub.tool = tool;
  Hub.logName = tool == HubToolTabsBar ? kLumvexHubLogName : kCaskelHubLogName;

  wchar_t module[260] = {};
  DWORD n = GetModuleFileNameW(nullptr, module, 260);
  // A path that fills the buffer is cut to 259 characters, leaving out the terminator.
  Hub.exeFolder = ExeFolderOf(std::wstring(module, n < 260 ? n : 259));

  DWORD value = 0;
  // A setting that cannot be read leaves the default in place.
  if (ReadSettingDword(L"StartWithWindows", &value)) Hub.startWithWindows = value != 0;
  if (ReadSettingDword(L"LogEnabled", &value)) Hub.logEnabled = value != 0;

  // Done before the first line of this run is written. HubLog does not check the size, so the file
  // can pass the limit until a later rotation.
  RotateLogFile(HubLogPath());

  if (tool == HubToolTabsBar) {
    InstallCrashDumpFilter(L"bar");
    // Rewriting the entry at each start also corrects its path after the program was moved, or
    // removes it when the setting is off.
    SetToolAutoStart(Hub.startWithWindows);
    // The thread runs on after its handle is closed.
    if (HANDLE upload = CreateThread(nullptr, 0, CrashUploadThread, nullptr, 0, nullptr)) CloseHandle(upload);
  }
  StartUpdateProbeOnce(true);
  HubLog(L"=== %ls hub init ===", HubToolName(tool));
}

void HubLog(const wchar_t* format, ...) {
  if (!Hub.logEnabled) return;
  SYSTEMTIME t;
  GetLocalTime(&t);
  // Formatted wide and converted here: the C library's %ls conversion stops at the first non-ASCII character.
  wchar_t text[560];
  va_list args;
  va_start(args, format);
  int length = vswprintf(text, 560, format, args);
  va_end(args);
  if (length < 0) text[559] = L'\0';  // too long: what fitted stays
  char stamp[32];
  snprintf(stamp, sizeof(stamp), "[%04u-%02u-%02u %02u:%02u:%02u] ", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
           t.wSecond);
  std::string line = std::string(stamp) + WideToUtf8(text);
  // At most 559 bytes, never half a character.
  if (line.size() > 559) {
    // Steps back over continuation bytes to the first byte of the character being cut. For a
    // three-byte character at 557 to 559, `cut` goes from 559 to 557 and the whole character is
    // dropped.
    size_t cut = 559;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    line.resize(cut);
  }

  // Append access puts each write at the end of the file, and OPEN_ALWAYS creates a new log after
  // a rotation moved the old one away.
  HANDLE file = CreateFileW(HubLogPath().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  WriteFile(file, "\r\n", 2, &written, nullptr);
  CloseHandle(file);
}

// Hub.tool and Hub.exeFolder must be set first, as they give the value's name and text. Disabling
// an entry that is not there returns the registry's not-found error.
LONG SetToolAutoStart(bool enable) {
  HKEY key;
  LONG result = RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                                nullptr, &key, nullptr);
  if (result != ERROR_SUCCESS) return result;
  const wchar_t* name = HubToolName(Hub.tool);
  if (enable) {
    std::wstring text = ExpectedRunEntry();
    result = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  } else {
    result = RegDeleteValueW(key, name);
  }
  RegCloseKey(key);
  return result;
}

bool IsToolAutoStartRegistered() {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  wchar_t text[268] = {};
  DWORD type = 0, size = sizeof(text);
  LONG result = RegQueryValueExW(key, HubToolName(Hub.tool), nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_SZ) return false;
  size_t length = wcsnlen(text, 268);
  if (length >= 268) return false;  // a value that fills the buffer has no terminator in it
  std::wstring expected = ExpectedRunEntry();
  // Only the exact text counts, quotes and letter case included, so an entry left by a copy in
  // another folder reads as not registered.
  return length != 0 && length == expected.size() && expected.compare(0, length, text, length) == 0;
}
