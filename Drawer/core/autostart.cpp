/*
 * Turns start-up at sign-in on and off through one value under the user's Run key. Both functions
 * rely on the text QuotedModulePath builds, so the entry counts as on only while it names the
 * program file now running.
 */
#include "Drawer/core/autostart.h"

#include <windows.h>

#include <string>

#include "Drawer/core/text_helpers.h"

namespace {

const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kValueName[] = L"Caskel";

std::wstring QuotedModulePath() {
  wchar_t module[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameW(nullptr, module, MAX_PATH);
  // A result of MAX_PATH means the path was cut, and a cut path must not be registered: callers
  // get an empty string.
  if (n == 0 || n >= MAX_PATH) return std::wstring();
  return L"\"" + std::wstring(module, n) + L"\"";
}

}  // namespace

bool IsAutostartEnabled() {
  std::wstring expected = QuotedModulePath();
  if (expected.empty()) return false;
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  // A zeroed buffer of 1,040 bytes, read short of its end so the text is always terminated.
  wchar_t text[520] = {};
  DWORD size = sizeof(text) - sizeof(wchar_t);
  LONG result = RegQueryValueExW(key, kValueName, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return false;
  return WideCompareNoCase(text, expected.c_str()) == 0;
}

long SetAutostart(bool enable) {
  HKEY key;
  LONG result = RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                                nullptr, &key, nullptr);
  if (result != ERROR_SUCCESS) return result;
  if (enable) {
    std::wstring value = QuotedModulePath();
    // The stored size counts the terminator: a value of 20 characters takes (20 + 1) * 2 = 42
    // bytes. Without a path the existing value stays.
    result = value.empty() ? ERROR_FILE_NOT_FOUND
                           : RegSetValueExW(key, kValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  } else {
    // Removing an entry that is not there hands ERROR_FILE_NOT_FOUND to the caller.
    result = RegDeleteValueW(key, kValueName);
  }
  RegCloseKey(key);
  return result;
}
