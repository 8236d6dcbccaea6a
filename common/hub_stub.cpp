/*
 * Gives the hub empty start-up and log calls, while string settings are read from the current
 * user's registry.
 */
#include "common/hub.h"

#include <vector>

// Stand-in until the common services land: nothing to start yet, no hub log.
void HubInit(HINSTANCE, HWND, HubTool) {}

void HubLog(const char*, ...) {}

std::wstring ReadSettingString(const wchar_t* name) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Orvella", 0, KEY_READ, &key) != ERROR_SUCCESS) return std::wstring();
  DWORD type = 0;
  DWORD size = 0;
  std::wstring text;
  // Sizes are in bytes: 2 is a lone terminator and reads as empty, like a missing, oversized or
  // non-string value.
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ && size > 2 &&
      size < 65536) {
    // The extra zeroed element terminates data stored without a terminator.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, 0);
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
      text = buffer.data();
    }
  }
  RegCloseKey(key);
  return text;
}
