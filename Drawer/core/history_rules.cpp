#include "Drawer/core/history_rules.h"

#include <cwctype>

#include "Drawer/core/text_helpers.h"

void PushUniqueFront(std::vector<std::wstring>& list, const std::wstring& value, size_t limit) {
  if (value.empty()) return;
  for (size_t i = list.size(); i-- > 0;) {
    if (WideCompareNoCase(list[i], value) == 0) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }
  list.insert(list.begin(), value);
  if (list.size() > limit) list.resize(limit);
}

std::wstring DrivePathInTitle(const std::wstring& title, bool (*isDirectory)(const std::wstring&)) {
  for (size_t i = 0; i + 2 < title.size(); ++i) {
    if (!std::iswalpha(title[i]) || title[i + 1] != L':' || title[i + 2] != L'\\') continue;
    size_t end = title.find(L" - ", i);
    std::wstring path = title.substr(i, end == std::wstring::npos ? std::wstring::npos : end - i);
    while (!path.empty() && (path.back() == L' ' || path.back() == L'\\')) path.pop_back();
    if (path.size() == 2) path += L'\\';  // "C:" alone is relative to the drive's current folder
    if (!path.empty() && isDirectory(path)) return path;
  }
  return std::wstring();
}

std::wstring TitleStem(const std::wstring& title) {
  size_t cut = title.rfind(L" - ");
  return cut == std::wstring::npos ? title : title.substr(0, cut);
}

std::wstring HistoryEntryNamed(const std::vector<std::wstring>& history, const std::wstring& name) {
  for (const std::wstring& entry : history) {
    size_t slash = entry.find_last_of(L"\\/");
    std::wstring last = slash == std::wstring::npos ? entry : entry.substr(slash + 1);
    if (WideCompareNoCase(last, name) == 0) return entry;
  }
  return std::wstring();
}

bool DialogMruIdListOffset(const uint8_t* data, size_t size, size_t* offset) {
  if (!data || size < 4) return false;
  size_t i = 0;
  while (i + 1 < size && (data[i] | data[i + 1]) != 0) i += 2;
  if (i + 1 >= size) return false;  // no terminator inside the value
  size_t list = i + 2;
  // Every item's size must fit in what is left, and the zero-size terminator must follow inside.
  size_t at = list;
  for (;;) {  // each item is at least 2 bytes, so this ends within size / 2 steps
    if (at + 2 > size) return false;
    size_t cb = static_cast<size_t>(data[at]) | static_cast<size_t>(data[at + 1]) << 8;
    if (cb == 0) break;
    if (cb < 2 || cb > size - at) return false;
    at += cb;
  }
  if (at == list) return false;  // an empty list names nothing
  *offset = list;
  return true;
}

std::vector<uint32_t> DialogMruOrder(const uint8_t* data, size_t size, size_t limit) {
  std::vector<uint32_t> out;
  for (size_t i = 0; data && i + 4 <= size && out.size() < limit; i += 4) {
    uint32_t v = static_cast<uint32_t>(data[i]) | static_cast<uint32_t>(data[i + 1]) << 8 |
                 static_cast<uint32_t>(data[i + 2]) << 16 | static_cast<uint32_t>(data[i + 3]) << 24;
    if (v == 0xFFFFFFFFu) break;
    out.push_back(v);
  }
  return out;
}
