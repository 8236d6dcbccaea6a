/*
 * Writes and deletes values in two keys of the current user: the Run key that starts the tools at
 * sign-in and the program's own settings key. Each public function opens its key, works on it and
 * closes it, and returns silently when the key cannot be opened. The start-up entries are built
 * from and compared with InstallerPaths.installFolder, so FillInstallerPaths has to run before
 * them.
 */
#include "installer/installer_registry.h"

#include <windows.h>

#include <string>

#include "installer/command_line.h"
#include "common/file_digest.h"
#include "installer/installer_paths.h"

namespace {

const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kSettingsKey[] = L"Software\\Orvella";

// Creates the key when it is missing and opens it otherwise. The caller must close the returned
// handle; null means failure.
HKEY CreateForWrite(const wchar_t* path, REGSAM access = KEY_SET_VALUE) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return nullptr;
  }
  return key;
}

void SetString(HKEY key, const wchar_t* name, const std::wstring& text) {
  // The size is in bytes and includes the terminator: six characters give (6 + 1) * 2 = 14.
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void SetDword(HKEY key, const wchar_t* name, DWORD value) {
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

// Deletes a start-up value only when it starts our installed program; a value of the same name that the
// user pointed elsewhere stays.
void DeleteOwnStartUpValue(HKEY key, const wchar_t* name, const wchar_t* fileName) {
  wchar_t text[2048] = {};
  // One wchar_t of the zeroed buffer is held back, so text stored without a terminator still ends
  // in a zero. A longer value fails the query and stays in the registry.
  DWORD type = 0, size = sizeof(text) - sizeof(wchar_t);
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS) return;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return;
  std::wstring program = std::wstring(InstallerPaths.installFolder) + L"\\" + fileName;
  if (SameProgramPath(CommandLineProgram(text), program)) RegDeleteValueW(key, name);
}

}  // namespace

void SetAutoStartEntries(bool enable) {
  // Query access is needed by the delete branch, which reads a value before removing it.
  HKEY key = CreateForWrite(kRunKey, KEY_SET_VALUE | KEY_QUERY_VALUE);
  if (!key) return;
  if (enable) {
    SetString(key, L"Lumvex", QuotedProgramPath(InstallerPaths.installFolder, L"Lumvex.exe"));
    SetString(key, L"Caskel", QuotedProgramPath(InstallerPaths.installFolder, L"Caskel.exe"));
  } else {
    DeleteOwnStartUpValue(key, L"Lumvex", L"Lumvex.exe");
    DeleteOwnStartUpValue(key, L"Caskel", L"Caskel.exe");
  }
  RegCloseKey(key);
}

void WriteDefaultSettings(bool startWithWindows) {
  HKEY key = CreateForWrite(kSettingsKey);
  if (!key) return;
  SetDword(key, L"AutoGroup", 1);
  SetDword(key, L"GroupMode", 1);
  SetDword(key, L"StartWithWindows", startWithWindows ? 1 : 0);
  SetDword(key, L"LogEnabled", 1);
  // Two wide nulls: a REG_MULTI_SZ list without entries.
  const BYTE emptyList[4] = {0, 0, 0, 0};
  RegSetValueExW(key, L"AppRules", 0, REG_MULTI_SZ, emptyList, sizeof(emptyList));
  RegCloseKey(key);
}

void DeleteInstallerSettings() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  const wchar_t* names[] = {L"AutoGroup", L"GroupMode", L"StartWithWindows", L"LogEnabled",     L"AppRules",
                            L"BarPos",    L"BarAutoHide", L"TabH",           L"UpdateUrl", L"CrashUploadUrl",
                            L"InstalledSha"};
  for (const wchar_t* name : names) RegDeleteValueW(key, name);
  RegCloseKey(key);
}

void RecordInstalledSha() {
  // The digest comes first, so a failure here does not create the key.
  std::wstring digest = OwnFileDigest();
  if (digest.empty()) return;
  HKEY key = CreateForWrite(kSettingsKey);
  if (!key) return;
  SetString(key, L"InstalledSha", digest);
  RegCloseKey(key);
}
