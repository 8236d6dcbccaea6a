// The Windows seams: reads through a file handle, and the system's case-insensitive search
// against the neutral folding used on the host.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "Drawer/search/archive_file.h"
#include "Drawer/search/read_source_win.h"
#include "Drawer/search/text_find.h"
#include "common/utf.h"

namespace {

std::vector<unsigned char> TinyZip() {
  const char name[] = "dir/\xc3\xa9t\xc3\xa9.txt";
  size_t nameLen = std::strlen(name);
  std::vector<unsigned char> b(46 + nameLen + 22, 0);
  b[0] = 'P', b[1] = 'K', b[2] = 1, b[3] = 2;
  b[8] = 0, b[9] = 0x08;  // UTF-8 flag
  b[28] = static_cast<unsigned char>(nameLen);
  std::memcpy(&b[46], name, nameLen);
  size_t e = 46 + nameLen;
  b[e] = 'P', b[e + 1] = 'K', b[e + 2] = 5, b[e + 3] = 6;
  b[e + 10] = 1;
  b[e + 12] = static_cast<unsigned char>(e);
  return b;
}

TEST(SearchWindows, ListsThroughFileHandle) {
  wchar_t dir[MAX_PATH], path[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  GetTempFileNameW(dir, L"arc", 0, path);
  std::vector<unsigned char> zip = TinyZip();
  HANDLE w = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(w, INVALID_HANDLE_VALUE);
  DWORD wrote = 0;
  WriteFile(w, zip.data(), static_cast<DWORD>(zip.size()), &wrote, nullptr);
  CloseHandle(w);
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  HandleSource src(h);
  ArchiveFile a;
  a.file = &src;
  ASSERT_TRUE(HandleFileSize(h, a.size));
  ArchiveListing l;
  EXPECT_TRUE(a.ListEntries(l, L".zip"));
  EXPECT_EQ(l.firstNames, std::vector<std::wstring>{L"dir/\u00e9t\u00e9.txt"});
  unsigned char byte = 0;
  EXPECT_FALSE(a.ReadAt(a.size, &byte, 1));
  CloseHandle(h);
  DeleteFileW(path);
}

TEST(SearchWindows, SystemSearchAgreesWithNeutralFolding) {
  const wchar_t* texts[] = {L"Report 2024.PDF", L"R\u00c9SUM\u00c9 \u00e9t\u00e9", L"\u0416\u0401\u0436",
                            L"\u0391\u0392\u03b3", L"\u0100\u0101\u0178\u00ff", L"\uff21\uff42"};
  const wchar_t* needles[] = {L"report", L"PDF", L"\u00e9t\u00c9", L"\u0436\u0451", L"\u03b1\u03b2\u0393",
                              L"\u0101\u0100", L"\u00ff", L"\uff41", L"zz", L""};
  for (const wchar_t* t : texts) {
    for (const wchar_t* n : needles) {
      EXPECT_EQ(WideContainsNoCase(t, n), WideContainsFolded(t, n)) << WideToUtf8(t) << " / " << WideToUtf8(n);
    }
  }
}

TEST(SearchWindows, AnsiNamesDecodeAsOnTheHost) {
  const unsigned char latin[] = {0xC3, 0xA9, 'e', 0x80};
  EXPECT_EQ(DecodeArchiveName(latin, 4, false), Cp1252ToWide(reinterpret_cast<const char*>(latin), 4));
}

}  // namespace
