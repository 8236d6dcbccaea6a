/*
 * Builds the popup's wording by passing Chinese source strings through the caller's `localize` and
 * joining in numbers and sizes.
 */
#include "Drawer/preview/peek_texts.h"

#include <cwchar>

#include "Drawer/core/text_helpers.h"
#include "Drawer/preview/preview_rules.h"

std::wstring ArchiveFaceTitle(PeekLocalize localize) { return localize(L"压缩文件预览"); }

std::wstring ArchiveCaption(int32_t entryCount, uint64_t fileSize, PeekLocalize localize) {
  wchar_t caption[160];
  // A translated format must keep %d before %ls, since the arguments are matched by position.
  swprintf(caption, 160, localize(L"%d 项 · %ls"), static_cast<int>(entryCount), FormatByteSize(fileSize).c_str());
  return caption;
}

std::wstring ArchiveEmptyText(PeekLocalize localize) { return localize(L"（空压缩包）"); }

std::wstring ArchiveMoreText(int32_t rest, PeekLocalize localize) {
  return localize(L"↓ 还有 ") + std::to_wstring(rest) + localize(L" 项");
}

std::wstring PeekFailureText(int32_t kind, PeekLocalize localize, bool tooLarge, bool helperEnded) {
  if (kind == kPreviewDocument) return localize(L"无法读取文档预览");
  if (kind == kPreviewMedia) return localize(L"无法读取媒体信息");
  // Reached for kinds other than document and media, so the two flags matter just there;
  // helperEnded wins over tooLarge.
  if (helperEnded) return localize(L"无法预览此图片");
  if (tooLarge) return localize(L"图片太大，无法预览");
  return localize(L"无法解码此图片");
}
