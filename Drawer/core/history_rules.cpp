#include "Drawer/core/history_rules.h"

#include <cstring>
#include <cwctype>

#include "Drawer/core/text_helpers.h"
#include "common/work_count.h"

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

namespace {

// A file-system item's name, from `name` on, ends inside [name, cb) and is not empty: UTF-16 when the
// type says so.
bool FileNameEndsInside(const uint8_t* item, uint8_t type, size_t name, size_t cb) {
  if (type & 0x04) {
    for (size_t i = name; i + 1 < cb; i += 2) {
      if ((item[i] | item[i + 1]) == 0) return i > name;
    }
    return false;
  }
  for (size_t i = name; i < cb; ++i) {
    if (item[i] == 0) return i > name;
  }
  return false;
}

// The class id of the shell's delegate folder, {5E591A74-DF96-48D3-8D67-1733BCEE28BA}, as stored.
const uint8_t kDelegateClassId[16] = {0x74, 0x1A, 0x59, 0x5E, 0x96, 0xDF, 0xD3, 0x48,
                                      0x8D, 0x67, 0x17, 0x33, 0xBC, 0xEE, 0x28, 0xBA};

// A delegate item: size, type 0x74, a byte, 2 bytes, "CFSF", the size of the file-system item that
// follows without its own size field, that item, 2 bytes, the delegate class id and the item's class
// id, then optional extension blocks.
bool DelegateItemOk(const uint8_t* item, size_t cb) {
  const size_t inner = 12;
  if (cb < inner || item[6] != 'C' || item[7] != 'F' || item[8] != 'S' || item[9] != 'F') return false;
  size_t n = static_cast<size_t>(item[10]) | static_cast<size_t>(item[11]) << 8;
  if (n < 13 || n > cb - inner || cb - inner - n < 2 + 32) return false;
  uint8_t type = item[inner];
  if ((type & 0x70) != 0x30) return false;
  // type, a byte, file size (4), date and time (4), attributes (2), then the name
  if (!FileNameEndsInside(item + inner, type, 12, n)) return false;
  return std::memcmp(item + inner + n + 2, kDelegateClassId, sizeof(kDelegateClassId)) == 0;
}

// Whether one item of an ID list has the layout of a kind the shell is handed: a root item or a
// known-folder item (a class id), a drive item (X:\ ending inside the item), a file-system item (its
// name ending inside the item, UTF-16 when the type says so) or a delegate item wrapping a file-system
// item. `cb` counts the size field and lies within the value.
bool ShellItemLayoutOk(const uint8_t* item, size_t cb) {
  if (cb < 3) return false;
  uint8_t type = item[2];
  if (type == 0x1F || type == 0x2E) return cb >= 20;  // size, type, a byte, 16-byte class id
  if ((type & 0x70) == 0x20) {
    if (cb < 7) return false;
    uint8_t letter = item[3] & 0xDF;
    if (letter < 'A' || letter > 'Z' || item[4] != ':' || item[5] != '\\') return false;
    for (size_t i = 6; i < cb; ++i) {
      if (item[i] == 0) return true;
    }
    return false;
  }
  // size, type, a byte, file size (4), date and time (4), attributes (2), then the name
  if ((type & 0x70) == 0x30) return FileNameEndsInside(item, type, 14, cb);
  if (type == 0x74) return DelegateItemOk(item, cb);
  return false;
}

}  // namespace

bool DialogMruIdListOffset(const uint8_t* data, size_t size, size_t* offset) {
  if (!data || size < 4) return false;
  size_t i = 0;
  while (i + 1 < size && (data[i] | data[i + 1]) != 0) i += 2;
  if (i + 1 >= size) return false;  // no terminator inside the value
  size_t list = i + 2;
  // Every item's size must fit in what is left, its layout must be one the shell reads within it,
  // and the zero-size terminator must follow inside.
  size_t at = list;
  for (;;) {  // each item is at least 3 bytes, so this ends within size / 3 steps
    if (at + 2 > size) return false;
    CountWork(1);
    size_t cb = static_cast<size_t>(data[at]) | static_cast<size_t>(data[at + 1]) << 8;
    if (cb == 0) break;
    if (cb < 2 || cb > size - at || !ShellItemLayoutOk(data + at, cb)) return false;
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
