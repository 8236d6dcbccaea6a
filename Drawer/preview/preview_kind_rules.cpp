/*
 * Sorts a file into a preview kind through a fixed chain of tests in which the first match wins.
 * Fixed lists and the file-type table come before the questions put to the system through
 * PreviewKindSources, and a source left null skips its test.
 */
#include "Drawer/preview/preview_kind_rules.h"

#include <algorithm>

#include "Drawer/core/file_types.h"
#include "Drawer/core/text_helpers.h"
#include "Drawer/preview/preview_rules.h"

const wchar_t* const kBaseImageExtensions[10] = {L"jpg", L"jpeg", L"jpe", L"jfif", L"png",
                                                 L"gif", L"bmp",  L"dib", L"tif",  L"tiff"};

namespace {

const wchar_t* const kArchiveExtensions[] = {L"zip", L"rar", L"tar", L"7z", L"iso", L"cab"};

std::wstring LowerAscii(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return text;
}

}  // namespace

// Compares exactly, so the caller must pass lower case.
bool IsThumbnailExcluded(const std::wstring& ext) {
  return ext == L"lnk" || ext == L"url" || ext == L"pif" || ext == L"scf";
}

int32_t ClassifyPreviewKindWith(const std::wstring& path, const PreviewKindSources& sources) {
  size_t dot = FindExtensionDot(path);
  // A name that ends in its dot has no extension either.
  if (dot == std::wstring::npos || dot + 1 >= path.size()) return kPreviewNone;
  std::wstring ext = LowerAscii(path.substr(dot + 1));
  for (const wchar_t* a : kArchiveExtensions) {
    if (ext == a) return kPreviewArchive;
  }
  int row = FindFileTypeRow(path);
  if (row >= 0) {
    const FileTypeRow& r = FileTypeTable[row];
    if (r.category == 2) return kPreviewMedia;
    // Any other row decides nothing here and falls through to the tests below.
    if (r.category == 0 && r.subKind >= 0 && r.subKind <= 3) return kPreviewDocument;
  }
  if (ext == L"psd" || ext == L"psb") return kPreviewDocument;
  // The extension is compared first, so only these two types are opened; one that is no ZIP can
  // still match further down.
  if ((ext == L"cdr" || ext == L"cdrx") && sources.isZipBasedCdr && sources.isZipBasedCdr(path)) {
    return kPreviewDocument;
  }
  if (sources.imageExtensions) {
    const std::vector<std::wstring>& list = *sources.imageExtensions;
    if (std::find(list.begin(), list.end(), ext) != list.end()) return kPreviewImage;
  }
  // Asked after the image list, so a format that WIC decodes becomes an image even when the shell
  // has a handler for it.
  if (sources.hasThumbnailHandler && sources.hasThumbnailHandler(ext)) return kPreviewDocument;
  if (IsTextLikeType(path)) return kPreviewDocument;
  return kPreviewNone;
}
