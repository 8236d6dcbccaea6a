/*
 * Classifies paths by extension through one constant table and supplies the accent colours for new
 * tabs. A lookup runs from FindExtensionDot to FindFileTypeRow, whose row number gives the
 * category and subKind that IsTextLikeType tests. Nothing here touches the disk, so a folder named
 * like a file is classified like one.
 */
#include "Drawer/core/file_types.h"

#include "Drawer/core/text_helpers.h"

// The row count must equal kFileTypeCount: with fewer rows the rest would hold null extensions,
// which FindFileTypeRow would hand to the comparison. IsTextLikeType depends on the category and
// subKind numbers, so renumbering a group means changing its ranges too.
const FileTypeRow FileTypeTable[kFileTypeCount] = {
    {L"doc", 0, 0}, {L"docx", 0, 0}, {L"rtf", 0, 0}, {L"wps", 0, 0}, {L"wpt", 0, 0},
    {L"xls", 0, 1}, {L"xlsx", 0, 1}, {L"csv", 0, 1}, {L"tsv", 0, 1}, {L"et", 0, 1}, {L"ett", 0, 1},
    {L"ppt", 0, 2}, {L"pptx", 0, 2}, {L"dps", 0, 2}, {L"dpt", 0, 2},
    {L"pdf", 0, 3},
    {L"html", 0, 4}, {L"htm", 0, 4},
    {L"js", 0, 5}, {L"mjs", 0, 5}, {L"cjs", 0, 5},
    {L"ts", 0, 6}, {L"tsx", 0, 6}, {L"jsx", 0, 6},
    {L"css", 0, 7}, {L"scss", 0, 7}, {L"less", 0, 7},
    {L"json", 0, 8},
    {L"py", 0, 9},
    {L"java", 0, 10}, {L"kt", 0, 10}, {L"kts", 0, 10}, {L"scala", 0, 10}, {L"swift", 0, 10},
    {L"c", 0, 11}, {L"h", 0, 11}, {L"cpp", 0, 11}, {L"hpp", 0, 11}, {L"cc", 0, 11}, {L"cxx", 0, 11},
    {L"cs", 0, 12}, {L"vb", 0, 12},
    {L"go", 0, 13},
    {L"rs", 0, 14},
    {L"php", 0, 15},
    {L"sh", 0, 16}, {L"bash", 0, 16}, {L"zsh", 0, 16},
    {L"sql", 0, 17},
    {L"vue", 0, 18},
    {L"xml", 0, 19}, {L"yaml", 0, 19}, {L"yml", 0, 19}, {L"toml", 0, 19}, {L"ini", 0, 19}, {L"cfg", 0, 19},
    {L"conf", 0, 19},
    {L"rb", 0, 20}, {L"pl", 0, 20}, {L"lua", 0, 20},
    {L"txt", 0, -1}, {L"md", 0, -1}, {L"log", 0, -1}, {L"epub", 0, -1}, {L"mht", 0, -1}, {L"mhtml", 0, -1},
    {L"jpg", 1, 0}, {L"jpeg", 1, 0}, {L"png", 1, 0}, {L"gif", 1, 0}, {L"bmp", 1, 0}, {L"webp", 1, 0},
    {L"svg", 1, 0}, {L"ico", 1, 0}, {L"tif", 1, 0}, {L"tiff", 1, 0},
    {L"mp3", 2, 0}, {L"wav", 2, 1}, {L"flac", 2, 2}, {L"m4a", 2, 3}, {L"aac", 2, 4}, {L"ogg", 2, 5},
    {L"mp4", 2, 6}, {L"mov", 2, 7}, {L"mkv", 2, 8}, {L"avi", 2, 9}, {L"webm", 2, 10}, {L"wmv", 2, 11},
    {L"zip", 3, 0}, {L"rar", 3, 1}, {L"7z", 3, 2}, {L"tar", 3, -1}, {L"gz", 3, -1}, {L"iso", 3, 3},
    {L"exe", 4, 0},
    {L"msi", 4, 1}, {L"msix", 4, 1}, {L"appx", 4, 1},
    {L"bat", 4, 2}, {L"cmd", 4, 2}, {L"ps1", 4, 2},
    {L"lnk", 5, 0}, {L"url", 5, 0},
};

const uint32_t AccentPalette[kAccentCount] = {0xD47800, 0x107C10, 0x115AC5, 0xD6696B, 0xBC9900, 0x5A44C7};

// The palette repeats after six tabs: with 7 tabs open, 7 % 6 = 1 gives the second colour.
uint32_t DefaultAccent(size_t tabCount) { return AccentPalette[tabCount % kAccentCount]; }

size_t FindExtensionDot(const std::wstring& path) {
  // The last '.' of the last component; a blank or a back-slash after it means no extension.
  size_t dot = std::wstring::npos;
  // A later dot replaces an earlier one, so "a.tar.gz" yields the dot before "gz". In
  // "C:\a.b\readme" the back-slash after "a.b" discards its dot, and the result is npos.
  for (size_t i = 0; i < path.size(); ++i) {
    wchar_t c = path[i];
    if (c == L'.') {
      dot = i;
    } else if (c == L'\\' || c == L' ') {
      dot = std::wstring::npos;
    }
  }
  return dot;
}

int FindFileTypeRow(const std::wstring& path) {
  size_t dot = FindExtensionDot(path);
  if (dot == std::wstring::npos) return -1;
  // A path ending in a dot gives an empty extension here, which equals no row and ends in -1.
  const wchar_t* ext = path.c_str() + dot + 1;
  // The first match wins, so an extension listed twice would only ever use its earlier row.
  for (int row = 0; row < kFileTypeCount; ++row) {
    if (WideCompareNoCase(ext, FileTypeTable[row].extension) == 0) return row;
  }
  return -1;
}

bool IsTextLikeType(const std::wstring& path) {
  int row = FindFileTypeRow(path);
  if (row < 0) return false;
  const FileTypeRow& r = FileTypeTable[row];
  // Within category 0 this leaves out subKinds 0 to 3: json (0, 8) passes, while pdf (0, 3) does
  // not. In category 4 only subKind 2 passes, so ps1 does and exe does not.
  if (r.category == 0 && (r.subKind == -1 || (r.subKind >= 4 && r.subKind <= 20))) return true;
  return r.category == 4 && r.subKind == 2;
}
