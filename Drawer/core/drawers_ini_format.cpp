/*
 * Turns the bytes of drawers.ini into drawer state and the state back into bytes, without touching
 * the disk or any global. On a load, IniBytesDecodeWhole judges the raw bytes, DecodeIniBytes
 * makes text of them, ParseIniText splits that into sections and ApplyIniSections merges these
 * into a DrawersIniData that already holds the current state. On a save, FormatDrawersIni and
 * EncodeUtf16LeWithBom go the other way. The two directions depend on each other: the reader's
 * check for a cut-off file relies on the line ends the writer puts out, and AccentFromText on its
 * unsigned decimals.
 */
#include "Drawer/core/drawers_ini_format.h"

#include <climits>
#include <unordered_map>

#include "common/utf.h"
#include "Drawer/core/file_types.h"
#include "Drawer/core/text_helpers.h"
#include "common/work_count.h"

namespace {

const uint32_t kInboxAccent = 0xD47800;

std::wstring DecodeUtf16(const uint8_t* bytes, size_t count, bool bigEndian) {
  std::wstring text;
  // An odd last byte is dropped here; IniBytesDecodeWhole is what reports such a file as damaged.
  size_t units = count / 2;
  text.reserve(units);
  for (size_t i = 0; i < units; ++i) {
    uint8_t a = bytes[2 * i], b = bytes[2 * i + 1];
    unsigned unit = bigEndian ? (a << 8) | b : (b << 8) | a;
    text += static_cast<wchar_t>(unit);
  }
  return text;
}

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF);
// `multiByte` tells whether they hold a multi-byte sequence.
bool IsWellFormedUtf8(const uint8_t* bytes, size_t count, bool* multiByte) {
  *multiByte = false;
  size_t i = 0;
  while (i < count) {
    uint8_t b = bytes[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t extra = 0;
    uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
    // C0 and C1 are left out because they could only start overlong forms of values below 0x80.
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      // The second byte's range alone settles the special cases: E0 and F0 need a higher minimum
      // to exclude overlong forms, ED a lower maximum to exclude surrogates (ED A0 80 would be
      // U+D800), and F4 a lower maximum to end at U+10FFFF.
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // The sequence needs extra + 1 bytes, so this must precede the reads below: with count 5, i 3
    // and extra 2, only two bytes remain and the text is ill-formed.
    if (count - i <= extra) return false;
    if (bytes[i + 1] < low || bytes[i + 1] > high) return false;
    for (size_t k = 2; k <= extra; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
    }
    *multiByte = true;
    i += extra + 1;
  }
  return true;
}

// Well-formed UTF-8 holding a multi-byte sequence: such text was saved as UTF-8, not in an ANSI code page.
bool IsMultiByteUtf8(const uint8_t* bytes, size_t count) {
  bool multiByte = false;
  return IsWellFormedUtf8(bytes, count, &multiByte) && multiByte;
}

// Looks at whole units from the start, so the zero high byte of a UTF-16 letter (41 00) is no NUL,
// nor are two zero bytes that belong to neighbouring units. A last byte that fills no unit is
// ignored.
bool HasNulUnit(const uint8_t* bytes, size_t count, size_t unit) {
  for (size_t i = 0; i + unit <= count; i += unit) {
    if (bytes[i] == 0 && (unit == 1 || bytes[i + 1] == 0)) return true;
  }
  return false;
}

// Null means the key is absent, while "Key=" gives a pointer to an empty string; callers treat the
// two differently. The pointer is into the section and lasts no longer than it.
const std::wstring* FindValue(const IniSection& section, const std::wstring& key) {
  auto it = section.values.find(key);
  return it == section.values.end() ? nullptr : &it->second;
}

bool HasCategory(const std::vector<DrawerTab>& tabs, FileCategory category) {
  for (const DrawerTab& tab : tabs) {
    if (tab.category == category) return true;
  }
  return false;
}

// The category of a drawer section without a Cat value; false drops the section.
bool CategoryFromRoleOrName(const IniSection& section, const std::wstring& name, FileCategory* category) {
  const std::wstring* role = FindValue(section, L"Role");
  if (role && !role->empty()) {
    // Text without digits reads as 0 and so means the Inbox. Negative roles and 9 fall through to
    // the name, and values above 2 other than 9 give the archives.
    int r = WideToInt(*role);
    if (r >= 0 && r != 9) {
      *category = r == 0 ? kCategoryInbox : r == 1 ? kCategoryDocuments : r == 2 ? kCategoryImages : kCategoryArchives;
      return true;
    }
  }
  struct ByName {
    const wchar_t* name;
    FileCategory category;
  } const names[] = {{L"Inbox", kCategoryInbox},          {L"收件箱", kCategoryInbox},
                     {L"Documents", kCategoryDocuments},  {L"文档", kCategoryDocuments},
                     {L"Images", kCategoryImages},        {L"图片", kCategoryImages},
                     {L"Installers", kCategoryArchives},  {L"安装包", kCategoryArchives}};
  for (const ByName& n : names) {
    if (name == n.name) {
      *category = n.category;
      return true;
    }
  }
  return false;
}

// A missing key leaves the current folder, query or root in place, and an empty LastQuery clears
// the query. The histories are different: they are replaced even when the file lists none.
void ApplyGeneral(const IniSection& general, const std::function<bool(const std::wstring&)>& isUsablePath,
                  DrawersIniData& data) {
  if (const std::wstring* v = FindValue(general, L"LastFolder"); v && !v->empty()) data.lastFolder = *v;
  if (const std::wstring* v = FindValue(general, L"LastQuery")) data.lastQuery = *v;
  if (const std::wstring* v = FindValue(general, L"DrawerRoot"); v && isUsablePath(*v)) data.drawerRoot = *v;
  data.folderHistory.clear();
  for (size_t i = 0; i < kMaxFolderHistory; ++i) {
    const std::wstring* v = FindValue(general, L"Hist" + std::to_wstring(i));
    // The first gap ends the list: with Hist0 and Hist2 but no Hist1, only Hist0 is read. An
    // unusable or repeated path is merely passed over, so later entries move up.
    if (!v || v->empty()) break;
    if (isUsablePath(*v) && !ContainsNoCase(data.folderHistory, *v)) data.folderHistory.push_back(*v);
  }
  data.queryHistory.clear();
  for (size_t j = 0; j < kMaxQueryHistory; ++j) {
    const std::wstring* v = FindValue(general, L"QH" + std::to_wstring(j));
    if (!v || v->empty()) break;
    if (!ContainsNoCase(data.queryHistory, *v)) data.queryHistory.push_back(*v);
  }
}

}  // namespace

std::wstring DecodeIniBytes(const uint8_t* bytes, size_t count, unsigned ansiCodePage) {
  std::wstring text;
  if (!bytes || count == 0) return text;
  if (count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    text = DecodeUtf16(bytes + 2, count - 2, false);
  } else if (count >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    text = DecodeUtf16(bytes + 2, count - 2, true);
  } else if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    text = Utf8ToWide(reinterpret_cast<const char*>(bytes) + 3, count - 3);
  } else if (IsMultiByteUtf8(bytes, count)) {
    text = Utf8ToWide(reinterpret_cast<const char*>(bytes), count);
  } else {
    // Plain ASCII without a mark also comes here, since it holds no multi-byte sequence.
    text = DecodeCodePage(reinterpret_cast<const char*>(bytes), count, ansiCodePage);
  }
  // The branches above skip one mark, so this matters for a file that begins with two, such as FF
  // FE FF FE.
  if (!text.empty() && (static_cast<unsigned>(text[0]) & 0xFFFF) == 0xFEFF) text.erase(0, 1);
  return text;
}

bool IniBytesDecodeWhole(const uint8_t* bytes, size_t count) {
  if (!bytes || count == 0) return true;
  bool littleEndian = count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
  if (littleEndian || (count >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)) {
    // The odd length is ruled out first, so the check of the last two bytes below looks at one
    // complete unit.
    if (count % 2 != 0 || HasNulUnit(bytes + 2, count - 2, 2)) return false;
    // Every line of the file as saved ends in CR LF; one cut short lost its end.
    return !littleEndian || count == 2 || (bytes[count - 2] == '\n' && bytes[count - 1] == 0);
  }
  if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    bool multiByte = false;
    return IsWellFormedUtf8(bytes + 3, count - 3, &multiByte) && !HasNulUnit(bytes + 3, count - 3, 1);
  }
  // Without a mark the bytes may be in a code page, where ill-formed UTF-8 is normal, so only a
  // NUL counts as damage.
  return !HasNulUnit(bytes, count, 1);
}

// Nothing is trimmed except carriage returns at a line's end: "Name = x" has the key "Name " and
// the value " x". Keys before the first section are dropped, and a key repeated within a section
// keeps its last value.
std::vector<IniSection> ParseIniText(const std::wstring& text) {
  std::vector<IniSection> sections;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(L'\n', pos);
    if (end == std::wstring::npos) end = text.size();
    CountWork(1 + (end - pos) / 8);
    std::wstring line = text.substr(pos, end - pos);
    pos = end + 1;
    while (!line.empty() && line.back() == L'\r') line.pop_back();
    if (line.empty() || line[0] == L';') continue;
    if (line[0] == L'[') {
      size_t close = line.find(L']');
      if (close != std::wstring::npos) sections.push_back(IniSection{line.substr(1, close - 1), {}});
      continue;
    }
    // Only the first equals sign splits the line, so "LastQuery=a=b" keeps the value "a=b".
    size_t eq = line.find(L'=');
    if (eq == std::wstring::npos || sections.empty()) continue;
    sections.back().values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return sections;
}

// The pointer is into `sections` and is invalid once that vector changes.
const IniSection* FindIniSection(const std::vector<IniSection>& sections, const std::wstring& name) {
  for (const IniSection& s : sections) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

int WideToInt(const std::wstring& text) {
  size_t i = 0;
  while (i < text.size() && IsWideSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    value = value * 10 + (text[i] - L'0');
    // Stopping just past 2^31 keeps the next multiplication far from overflow, yet lets 2147483648
    // itself through, which "-2147483648" needs before the sign is applied.
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

uint32_t AccentFromText(const std::wstring& text) {
  size_t i = 0;
  while (i < text.size() && IsWideSpace(text[i])) ++i;
  if (i < text.size() && text[i] == L'+') ++i;
  long long value = 0;
  size_t digits = 0;
  // The bound is tested before each digit, so the value passes 2^32 - 1 by at most one digit and
  // cannot overflow.
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9' && value <= 0xFFFFFFFFll; ++i, ++digits) {
    value = value * 10 + (text[i] - L'0');
  }
  // The unsigned values that a save writes above the int range read back as they were written.
  if (digits > 0 && value > INT_MAX && value <= 0xFFFFFFFFll) return static_cast<uint32_t>(value);
  // Signed and oversized text ends here: "-1" gives 0xFFFFFFFF, which is saved as 4294967295 and
  // then read by the branch above, while "5000000000" saturates to 2147483647.
  return static_cast<uint32_t>(WideToInt(text));
}

void ApplyIniSections(const std::vector<IniSection>& sections,
                      const std::function<bool(const std::wstring&)>& isUsablePath, DrawersIniData& data) {
  // The first section of each name, found in one pass.
  std::unordered_map<std::wstring, const IniSection*> first;
  first.reserve(sections.size());
  // emplace leaves an existing entry alone, which is what makes the first section of a name win.
  // The pointers stay valid because `sections` is not changed here.
  for (const IniSection& s : sections) first.emplace(s.name, &s);
  auto find = [&first](const std::wstring& name) -> const IniSection* {
    auto it = first.find(name);
    return it == first.end() ? nullptr : it->second;
  };
  if (const IniSection* general = find(L"General")) ApplyGeneral(*general, isUsablePath, data);

  // Counts the drawers taken, not the section numbers, so a skipped section does not use up a
  // default accent.
  size_t accepted = 0;
  // Each step finds one section, so the walk ends after at most as many steps as there are sections.
  for (size_t k = 0; k <= sections.size(); ++k) {
    const IniSection* section = find(L"D" + std::to_wstring(k));
    // A missing number ends the walk, whereas a section that is present but unusable is skipped:
    // D0, D1, D3 never reaches D3.
    if (!section) break;
    const std::wstring* name = FindValue(*section, L"Name");
    if (!name || name->empty()) continue;
    DrawerTab tab;
    tab.name = *name;
    const std::wstring* accent = FindValue(*section, L"Accent");
    tab.accent = accent && !accent->empty() ? AccentFromText(*accent) : DefaultAccent(accepted);
    const std::wstring* cat = FindValue(*section, L"Cat");
    if (cat && !cat->empty()) {
      int c = WideToInt(*cat);
      // An out-of-range category becomes the Inbox, so "Cat=9" gives an Inbox drawer, or is
      // dropped below if there already is one.
      tab.category = (c < -1 || c > 7) ? kCategoryInbox : c;
    } else if (!CategoryFromRoleOrName(*section, *name, &tab.category)) {
      continue;
    }
    // Each category has one drawer and the earliest wins, including those in data.tabs before the
    // call.
    if (HasCategory(data.tabs, tab.category)) continue;
    data.tabs.push_back(tab);
    ++accepted;
  }
  if (!HasCategory(data.tabs, kCategoryInbox)) {
    data.tabs.insert(data.tabs.begin(), DrawerTab{L"Inbox", kInboxAccent, kCategoryInbox, {}});
  }
}

std::wstring FormatDrawersIni(const DrawersIniData& data) {
  std::wstring out;
  // The line break after the last line matters too: IniBytesDecodeWhole takes a UTF-16LE file
  // without it as cut short.
  auto line = [&out](const std::wstring& text) { out += text + L"\r\n"; };
  line(L"[General]");
  // ApplyIniSections does not read this count; it follows the section numbers.
  line(L"Count=" + std::to_wstring(data.tabs.size()));
  if (!data.lastFolder.empty()) line(L"LastFolder=" + data.lastFolder);
  if (!data.lastQuery.empty()) line(L"LastQuery=" + data.lastQuery);
  if (!data.drawerRoot.empty()) line(L"DrawerRoot=" + data.drawerRoot);
  for (size_t i = 0; i < data.folderHistory.size() && i < kMaxFolderHistory; ++i) {
    line(L"Hist" + std::to_wstring(i) + L"=" + data.folderHistory[i]);
  }
  for (size_t j = 0; j < data.queryHistory.size() && j < kMaxQueryHistory; ++j) {
    line(L"QH" + std::to_wstring(j) + L"=" + data.queryHistory[j]);
  }
  for (size_t k = 0; k < data.tabs.size(); ++k) {
    const DrawerTab& tab = data.tabs[k];
    // Numbers run from 0 without gaps, as the reader stops at the first missing one.
    line(L"[D" + std::to_wstring(k) + L"]");
    line(L"Name=" + tab.name);
    line(L"Accent=" + std::to_wstring(tab.accent));
    line(L"Cat=" + std::to_wstring(tab.category));
  }
  return out;
}

std::string EncodeUtf16LeWithBom(const std::wstring& text) {
  // The mark must stay exactly two bytes: SaveDrawersIni splits the result after them.
  std::string bytes = "\xFF\xFE";
  bytes.reserve(2 + text.size() * 2);
  for (wchar_t c : text) {
    // Low byte first, whatever the machine's order: U+4E2D becomes 2D 4E.
    unsigned unit = static_cast<unsigned>(c) & 0xFFFF;
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}
