/*
 * Reads and writes single values of the bar's settings: numbers go through the shared setting
 * functions, strings open and close the key themselves. Failures are not reported; a read then
 * yields the default or an empty string.
 */
#include <vector>

#include "common/settings_registry.h"
#include "tabsbar/bar_config.h"

int RegReadDword(const wchar_t* name, int defaultValue) {
  DWORD value = 0;
  return ReadSettingDword(name, &value) ? static_cast<int>(value) : defaultValue;
}

void RegWriteDword(const wchar_t* name, DWORD value) { WriteSettingDword(name, value); }

void RegWriteString(const wchar_t* name, const std::wstring& text) {
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return;
  // The size counts bytes: two per UTF-16 unit and two for the terminating null.
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() * 2 + 2));
  RegCloseKey(key);
}

std::wstring RegReadString(const wchar_t* name) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::wstring();
  std::wstring text;
  DWORD size = 0;
  // The kept orders are small; a value beyond 4 MiB is not read.
  if (RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS && size > 2 &&
      size <= 0x400000) {
    // Registry strings may be stored without a terminator. The extra zeroed element is left out of
    // `read`, so the text ends there at the latest.
    std::vector<wchar_t> buffer(size / 2 + 1, L'\0');
    DWORD read = static_cast<DWORD>((size / 2) * 2);
    if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &read) == ERROR_SUCCESS)
      text = buffer.data();
  }
  RegCloseKey(key);
  return text;
}
