// drawers.ini as text: decoding, parsing into sections, applying them to the drawer state, formatting.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Drawer/core/drawer_types.h"

struct IniSection {
  std::wstring name;
  std::map<std::wstring, std::wstring> values;
};

// What drawers.ini holds.
struct DrawersIniData {
  std::vector<DrawerTab> tabs;
  std::wstring lastFolder;
  std::wstring lastQuery;
  std::wstring drawerRoot;
  std::vector<std::wstring> folderHistory;
  std::vector<std::wstring> queryHistory;
};

const size_t kMaxFolderHistory = 12;
const size_t kMaxQueryHistory = 6;

// UTF-16LE or big-endian by their byte-order marks, UTF-8 by its mark; without a mark, well-formed UTF-8
// that holds a multi-byte sequence is UTF-8, anything else is in the given ANSI code page.
// A leading U+FEFF left after decoding is removed.
std::wstring DecodeIniBytes(const uint8_t* bytes, size_t count, unsigned ansiCodePage);

// False when the bytes cannot be decoded whole: a UTF-16 file of an odd length, one saved as UTF-16LE
// whose last line has no line break (cut short), ill-formed UTF-8 after a UTF-8 mark, or NUL characters.
bool IniBytesDecodeWhole(const uint8_t* bytes, size_t count);

// Sections in file order; keys and values are kept as they stand.
std::vector<IniSection> ParseIniText(const std::wstring& text);

// The first section of that name (exact comparison), or null.
const IniSection* FindIniSection(const std::vector<IniSection>& sections, const std::wstring& name);

// _wtoi: leading blanks, a sign, decimal digits; saturates at the int range.
int WideToInt(const std::wstring& text);

// An Accent value: as WideToInt, except that the decimals of 2^31 to 2^32 - 1, which a save writes for
// a colour read as a negative number, give that unsigned value back.
uint32_t AccentFromText(const std::wstring& text);

// Applies the General section and appends the drawers [D0], [D1], ... to data.tabs; inserts the Inbox
// at the front when no drawer has category -1.
void ApplyIniSections(const std::vector<IniSection>& sections,
                      const std::function<bool(const std::wstring&)>& isUsablePath, DrawersIniData& data);

// The file's text, each line ending in CR LF.
std::wstring FormatDrawersIni(const DrawersIniData& data);

// FF FE, then the text as UTF-16LE.
std::string EncodeUtf16LeWithBom(const std::wstring& text);
