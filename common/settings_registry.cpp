/*
 * Reads and writes values under one per-user registry key, opening and closing it on each call, so
 * no handle or cached value is kept between calls.
 */
#include "common/settings_registry.h"

#include <vector>

const wchar_t kSettingsKey[] = L"Software\\Orvella";

bool ReadSettingDword(const wchar_t* name, DWORD* value) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0, data = 0, size = sizeof(data);
  LONG result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
  RegCloseKey(key);
  // A value over 4 bytes already fails the query with ERROR_MORE_DATA. The output is left
  // untouched on failure.
  if (result != ERROR_SUCCESS || type != REG_DWORD || size > sizeof(DWORD)) return false;
  *value = data;
  return true;
}

// Creates the key when it does not exist yet.
LONG WriteSettingDword(const wchar_t* name, DWORD value) {
  HKEY key;
  LONG result = RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                                nullptr, &key, nullptr);
  if (result != ERROR_SUCCESS) return result;
  result = RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  RegCloseKey(key);
  return result;
}

std::wstring ReadSettingString(const wchar_t* name) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::wstring();
  DWORD type = 0, size = 0;
  std::wstring text;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ && size > 2 &&
      size < 0x100000) {
    size_t units = size / sizeof(wchar_t);
    // The registry may hold a string without its terminator, so one extra zero unit ends it.
    std::vector<wchar_t> buffer(units + 1, L'\0');
    DWORD read = static_cast<DWORD>(units * sizeof(wchar_t));
    // If the value grew since its size was read, this call fails and the text stays empty.
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &read) == ERROR_SUCCESS &&
        type == REG_SZ) {
      text = buffer.data();
    }
  }
  RegCloseKey(key);
  return text;
}

TabsBarSettings ReadTabsBarSettings() {
  // The flags tell a missing value from a stored 0, so each missing one gets its default.
  DWORD pos = 0, autoHide = 0, height = 0;
  bool hasPos = ReadSettingDword(L"BarPos", &pos);
  bool hasAutoHide = ReadSettingDword(L"BarAutoHide", &autoHide);
  bool hasHeight = ReadSettingDword(L"TabH", &height);
  return MakeTabsBarSettings(hasPos, pos, hasAutoHide, autoHide, hasHeight, height);
}
