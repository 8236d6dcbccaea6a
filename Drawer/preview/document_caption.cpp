#include "Drawer/preview/document_caption.h"

#include "Drawer/core/file_types.h"
#include "Drawer/core/text_helpers.h"

std::wstring DocumentKindWord(const std::wstring& path) {
  static const wchar_t* const kWords[] = {L"\u6587\u6863", L"\u8868\u683C", L"\u6F14\u793A", L"PDF"};
  size_t dot = FindExtensionDot(path);
  std::wstring ext = dot == std::wstring::npos ? std::wstring() : path.substr(dot + 1);
  for (int i = 0; i < kFileTypeCount && !ext.empty(); ++i) {
    const FileTypeRow& row = FileTypeTable[i];
    if (row.category == 0 && row.subKind >= 0 && row.subKind <= 3 && WideCompareNoCase(row.extension, ext.c_str()) == 0)
      return kWords[row.subKind];
  }
  for (wchar_t& c : ext) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
  }
  return ext.empty() ? kWords[0] : ext;
}

std::wstring DocumentCaption(const std::wstring& path, uint64_t fileSize, PeekLocalize localize) {
  static const wchar_t* const kParts[] = {L"文档 · ", L"表格 · ", L"演示 · "};
  std::wstring part = DocumentKindWord(path) + L" \u00B7 ";
  for (const wchar_t* key : kParts) {
    if (part == key) return localize(key) + FormatByteSize(fileSize);
  }
  return part + FormatByteSize(fileSize);
}
