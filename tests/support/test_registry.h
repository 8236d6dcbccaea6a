// Registry values of the current user for the tests that run against the real registry under Wine:
// read, write and delete a value, delete a key. Values live under the suite's key unless a key is named.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace testsupport {

extern const wchar_t kOrvellaKey[];  // Software\Orvella
extern const wchar_t kUserRunKey[];  // Software\Microsoft\Windows\CurrentVersion\Run

struct RegValue {
  bool found = false;
  DWORD type = REG_NONE;
  std::string bytes;
};

// The value as stored, of any type.
RegValue ReadRawValue(const wchar_t* name, const wchar_t* key = kOrvellaKey);
// The text of a string value without its terminating NUL (empty for other data).
std::wstring RegText(const RegValue& value);
// `fallback` when the value is missing or of another type.
DWORD ReadDword(const wchar_t* name, DWORD fallback = 0xFFFFFFFF, const wchar_t* key = kOrvellaKey);
uint64_t ReadQword(const wchar_t* name, uint64_t fallback = 0, const wchar_t* key = kOrvellaKey);
// REG_SZ, REG_EXPAND_SZ (not expanded) or REG_MULTI_SZ.
std::wstring ReadString(const wchar_t* name, const std::wstring& fallback = L"", const wchar_t* key = kOrvellaKey);
// The start-up entry `name`, "<none>" when there is none.
std::wstring RunValue(const wchar_t* name);

// Writes create the key when it is missing; true when the value was written.
bool SetRawValue(const wchar_t* name, DWORD type, const void* data, DWORD bytes, const wchar_t* key = kOrvellaKey);
bool SetDword(const wchar_t* name, DWORD value, const wchar_t* key = kOrvellaKey);
bool SetQword(const wchar_t* name, uint64_t value, const wchar_t* key = kOrvellaKey);
// REG_SZ unless `type` says REG_EXPAND_SZ or REG_MULTI_SZ (the text then holds its inner NULs).
bool SetString(const wchar_t* name, const std::wstring& value, const wchar_t* key = kOrvellaKey, DWORD type = REG_SZ);
bool SetRunValue(const wchar_t* name, const std::wstring& text);
// Puts back a value read earlier with ReadRawValue: as it was, or deleted when there was none.
void RestoreValue(const wchar_t* name, const RegValue& saved, const wchar_t* key = kOrvellaKey);

void DeleteValue(const wchar_t* name, const wchar_t* key = kOrvellaKey);
// The key with everything below it.
void DeleteKeyTree(const wchar_t* key = kOrvellaKey);

}  // namespace testsupport
