/*
 * Reads and writes values under HKEY_CURRENT_USER by way of one raw byte form. Typed reads go
 * through ReadRawValue and then check type and size before they convert, so a mismatch gives the
 * caller's fallback; typed writes end in SetRawValue. A test that changes a real setting can keep
 * the RegValue it read first and hand it to RestoreValue afterwards. No key handle outlives a
 * call.
 */
#include "tests/support/test_registry.h"

#include <cstring>

namespace testsupport {

const wchar_t kOrvellaKey[] = L"Software\\Orvella";
const wchar_t kUserRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

RegValue ReadRawValue(const wchar_t* name, const wchar_t* key) {
  RegValue v;
  HKEY h;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return v;
  DWORD size = 0;
  if (RegQueryValueExW(h, name, nullptr, &v.type, nullptr, &size) == ERROR_SUCCESS) {
    // The first query gave only type and size; this one fills the buffer. A value with no data
    // still counts as found, with empty bytes.
    v.bytes.resize(size);
    v.found = RegQueryValueExW(h, name, nullptr, &v.type, reinterpret_cast<BYTE*>(v.bytes.data()), &size) ==
              ERROR_SUCCESS;
    v.bytes.resize(size);
  }
  // The first query may have set a type although the second failed; resetting it makes RegText
  // return empty text for such a value.
  if (!v.found) v.type = REG_NONE;
  RegCloseKey(h);
  return v;
}

std::wstring RegText(const RegValue& value) {
  if (value.type != REG_SZ && value.type != REG_EXPAND_SZ && value.type != REG_MULTI_SZ) return std::wstring();
  std::wstring text(value.bytes.size() / sizeof(wchar_t), L'\0');
  if (!text.empty()) std::memcpy(text.data(), value.bytes.data(), text.size() * sizeof(wchar_t));
  // Just one NUL goes, so the inner ones of a REG_MULTI_SZ stay: stored a,0,b,0,0 comes back as
  // the four characters a,0,b,0, which SetString would store as the same five.
  if (!text.empty() && text.back() == 0) text.pop_back();
  return text;
}

namespace {

template <typename Number>
Number ReadNumber(const wchar_t* name, DWORD type, Number fallback, const wchar_t* key) {
  RegValue v = ReadRawValue(name, key);
  // The exact size keeps the copy below within the stored bytes.
  if (!v.found || v.type != type || v.bytes.size() != sizeof(Number)) return fallback;
  Number n;
  std::memcpy(&n, v.bytes.data(), sizeof(n));
  return n;
}

}  // namespace

DWORD ReadDword(const wchar_t* name, DWORD fallback, const wchar_t* key) {
  return ReadNumber<DWORD>(name, REG_DWORD, fallback, key);
}

uint64_t ReadQword(const wchar_t* name, uint64_t fallback, const wchar_t* key) {
  return ReadNumber<uint64_t>(name, REG_QWORD, fallback, key);
}

std::wstring ReadString(const wchar_t* name, const std::wstring& fallback, const wchar_t* key) {
  RegValue v = ReadRawValue(name, key);
  // RegText gives empty text for other types too, so the type is tested here to tell a stored
  // empty string from one that needs the fallback.
  if (!v.found || (v.type != REG_SZ && v.type != REG_EXPAND_SZ && v.type != REG_MULTI_SZ)) return fallback;
  return RegText(v);
}

std::wstring RunValue(const wchar_t* name) { return ReadString(name, L"<none>", kUserRunKey); }

bool SetRawValue(const wchar_t* name, DWORD type, const void* data, DWORD bytes, const wchar_t* key) {
  return RegSetKeyValueW(HKEY_CURRENT_USER, key, name, type, data, bytes) == ERROR_SUCCESS;
}

bool SetDword(const wchar_t* name, DWORD value, const wchar_t* key) {
  return SetRawValue(name, REG_DWORD, &value, sizeof(value), key);
}

bool SetQword(const wchar_t* name, uint64_t value, const wchar_t* key) {
  return SetRawValue(name, REG_QWORD, &value, sizeof(value), key);
}

bool SetString(const wchar_t* name, const std::wstring& value, const wchar_t* key, DWORD type) {
  // The size is in bytes and counts the terminating NUL: "ab" is stored as 6 bytes.
  return SetRawValue(name, type, value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)), key);
}

bool SetRunValue(const wchar_t* name, const std::wstring& text) { return SetString(name, text, kUserRunKey); }

void RestoreValue(const wchar_t* name, const RegValue& saved, const wchar_t* key) {
  if (saved.found) {
    SetRawValue(name, saved.type, saved.bytes.data(), static_cast<DWORD>(saved.bytes.size()), key);
  } else {
    DeleteValue(name, key);
  }
}

void DeleteValue(const wchar_t* name, const wchar_t* key) { RegDeleteKeyValueW(HKEY_CURRENT_USER, key, name); }

void DeleteKeyTree(const wchar_t* key) { RegDeleteTreeW(HKEY_CURRENT_USER, key); }

}  // namespace testsupport
