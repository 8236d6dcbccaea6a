/*
 * Supplies file reading and GDI+ drawing helpers for document previews. Both readers go through
 * ReadSized, which checks the size, asks the caller for a buffer and fills it in one read. The
 * rest provides fonts, text formats and white bitmaps for the sketches, reporting failure as null.
 */
#include "Drawer/preview/preview_files.h"

#include <new>

#include "Drawer/core/access_time.h"
#include "Drawer/core/file_types.h"
#include "Drawer/core/text_helpers.h"
#include "Drawer/window/ui_fonts.h"

using namespace Gdiplus;

namespace {

// Opens a file of 1 byte to maxSize and reads its first min(size, readLimit) bytes in one read into the
// buffer `place` gives for that count (null when memory is short); the full count must arrive.
template <typename Place>
bool ReadSized(const std::wstring& path, uint64_t maxSize, uint64_t readLimit, Place place) {
  HANDLE file = OpenForReadKeepAccessTime(path);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  // The lower bound is tested before the cast to unsigned; empty files are refused.
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 1 && static_cast<uint64_t>(size.QuadPart) <= maxSize;
  if (ok) {
    uint64_t count = static_cast<uint64_t>(size.QuadPart);
    if (count > readLimit) count = readLimit;
    // The count must fit the DWORD that ReadFile takes.
    ok = count >= 1 && count <= 0x7FFFFFFF;
    unsigned char* buffer = ok ? place(static_cast<size_t>(count)) : nullptr;
    DWORD got = 0;
    ok = buffer && ReadFile(file, buffer, static_cast<DWORD>(count), &got, nullptr) && got == count;
  }
  // Failures after opening fall through to here, so the handle is closed on each path.
  CloseHandle(file);
  return ok;
}

}  // namespace

bool ReadFileBytes(const std::wstring& path, uint64_t maxSize, uint64_t readLimit, FileBytes& out) {
  bool ok = ReadSized(path, maxSize, readLimit, [&](size_t count) {
    out.data.reset(new (std::nothrow) unsigned char[count]);
    out.size = count;
    return out.data.get();
  });
  // Discards a buffer that was allocated but not completely filled.
  if (!ok) out = FileBytes();
  return ok;
}

bool ReadFileIntoZip(const std::wstring& path, uint64_t maxSize, ZipReader& zip) {
  // Passing maxSize as the read limit too means the file is read whole.
  bool ok = ReadSized(path, maxSize, maxSize, [&](size_t count) {
    zip.bytes.resize(count);
    return zip.bytes.data();
  });
  if (!ok) {
    // Assigning a new vector gives the memory back, which clear() would not.
    zip.bytes = std::vector<unsigned char>();
    return false;
  }
  return zip.Open();
}

bool HasExtensionOf(const std::wstring& path, const wchar_t* a, const wchar_t* b) {
  size_t dot = FindExtensionDot(path);
  if (dot == std::wstring::npos) return false;
  const wchar_t* ext = path.c_str() + dot + 1;
  return WideCompareNoCase(ext, a) == 0 || WideCompareNoCase(ext, b) == 0;
}

SketchFonts::SketchFonts() {
  static const wchar_t* const kFamilies[] = {L"Microsoft YaHei UI", L"Microsoft YaHei", L"Segoe UI"};
  GpFontFamily* resolved = ResolveFontFamily(kFamilies, sizeof kFamilies / sizeof kFamilies[0]);
  // With no family found the name stays empty, and Get then returns null for each request.
  if (!resolved) return;
  WCHAR name[LF_FACESIZE] = {};
  // The name is copied out because the family object is deleted right after.
  if (DllExports::GdipGetFamilyName(resolved, name, LANG_NEUTRAL) == Ok) family = name;
  DllExports::GdipDeleteFontFamily(resolved);
}

SketchFonts::~SketchFonts() {
  for (auto& f : fonts) delete f.second;
}

// Fonts are shared by rounded size and weight and stay owned by this object, so a caller must not
// delete them or use them after it is gone. The first size asked for sets the font: after 12.6, a
// request for 13.2 rounds to 13 as well and gets the 12.6 one.
Font* SketchFonts::Get(float size, bool bold) {
  if (family.empty() || !(size > 0)) return nullptr;
  auto key = std::make_pair(static_cast<long>(size + 0.5f), bold);
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  Font* font = new Font(family.c_str(), size, bold ? FontStyleBold : FontStyleRegular, UnitPixel);
  // A family without a usable bold face falls back to regular, stored under the bold key.
  if (font && font->GetLastStatus() != Ok && bold) {
    delete font;
    font = new Font(family.c_str(), size, FontStyleRegular, UnitPixel);
  }
  if (font && font->GetLastStatus() != Ok) {
    delete font;
    font = nullptr;
  }
  // A null is stored as well, so a size that failed is not tried again.
  fonts[key] = font;
  return font;
}

LineFormats::LineFormats(bool centreVertically) {
  // The order matches the align values of a paragraph: 0 left, 1 right, 2 centred.
  const StringAlignment horizontal[3] = {StringAlignmentNear, StringAlignmentFar, StringAlignmentCenter};
  for (int i = 0; i < 3; ++i) {
    byAlign[i].SetFormatFlags(StringFormatFlagsNoWrap);
    byAlign[i].SetTrimming(StringTrimmingEllipsisCharacter);
    byAlign[i].SetAlignment(horizontal[i]);
    byAlign[i].SetLineAlignment(centreVertically ? StringAlignmentCenter : StringAlignmentNear);
  }
}

// GDI+ objects come from GdipAlloc: a failed allocation gives null, not an exception.
Bitmap* NewPaper(int width, int height) {
  if (width < 1 || height < 1) return nullptr;
  Bitmap* bitmap = new Bitmap(width, height, PixelFormat32bppARGB);
  if (!bitmap || bitmap->GetLastStatus() != Ok) {
    delete bitmap;
    return nullptr;
  }
  Graphics g(bitmap);
  // A new ARGB bitmap starts out transparent, so it is filled with opaque white before text is
  // drawn.
  g.Clear(Color(255, 255, 255, 255));
  return bitmap;
}

void PrepareSketchGraphics(Graphics& g) { g.SetTextRenderingHint(TextRenderingHintAntiAliasGridFit); }
