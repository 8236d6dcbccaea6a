// The Windows seams: reads through a file handle, and the system's lower case against the case
// folding the search uses.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "Drawer/search/archive_file.h"
#include "Drawer/search/file_index.h"
#include "Drawer/search/read_source_win.h"
#include "Drawer/search/text_find.h"
#include "common/utf.h"

namespace {

// Builds the least a listing needs: one 46-byte directory header with its name, then the 22-byte
// end record, with no local header or data. The 13-byte UTF-8 name gives 81 bytes in all.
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
  // The directory starts at 0, so its size and the end record's place are the same number, 46 + 13
  // = 59, which fits the low byte. The offset field stays zero.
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
  // Valid offsets run from 0 to size - 1, so even one byte at the size itself must fail.
  EXPECT_FALSE(a.ReadAt(a.size, &byte, 1));
  CloseHandle(h);
  DeleteFileW(path);
}

TEST(SearchWindows, FoldingJoinsWhatTheSystemLowers) {
  // Every unit that CharLowerW changes folds as its lower case does.
  std::vector<unsigned> apart;
  for (unsigned u = 1; u < 0x10000; ++u) {
    // Surrogates are halves of pairs, not characters with a case of their own.
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    wchar_t c[2] = {static_cast<wchar_t>(u), 0};
    CharLowerW(c);
    // Units the system leaves alone are skipped. Mismatches are gathered instead of ending the
    // loop, so a failure prints the whole list.
    if (c[0] != static_cast<wchar_t>(u) && FoldWideCase(c[0]) != FoldWideCase(static_cast<wchar_t>(u))) apart.push_back(u);
  }
  EXPECT_EQ(apart, std::vector<unsigned>{});
}

TEST(SearchWindows, AnsiNamesDecodeAsOnTheHost) {
  const unsigned char latin[] = {0xC3, 0xA9, 'e', 0x80};
  // 0xC3 0xA9 would be a single é in UTF-8. With false they must stay two Windows-1252 characters,
  // and 0x80 becomes the euro sign.
  EXPECT_EQ(DecodeArchiveName(latin, 4, false), Cp1252ToWide(reinterpret_cast<const char*>(latin), 4));
}

TEST(SearchWindows, AnIndexFileThatMayNotBeWrittenIsLeftAsItWas) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  const std::wstring path = std::wstring(dir) + L"search_win_replace.bin";
  // DeleteFileW refuses a read-only file, so a leftover from an interrupted run has its attributes
  // reset first.
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(path.c_str());
  ASSERT_TRUE(ReplaceFileBytes(path, "old"));  // a missing file is created
  struct Case {
    const char* what;
    DWORD attributes;
    bool held;  // open elsewhere for reading, without write sharing
  } cases[] = {{"read-only", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, false},
               {"held open", FILE_ATTRIBUTE_ARCHIVE, true}};
  for (const Case& c : cases) {
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), c.attributes)) << c.what;
    // Sharing only reads makes Windows refuse every other open for writing or deleting while this
    // handle lives.
    HANDLE held = c.held ? CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)
                         : INVALID_HANDLE_VALUE;
    EXPECT_FALSE(ReplaceFileBytes(path, "new")) << c.what;
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    // The attributes must survive too: a refused replace may not clear the read-only bit on its
    // way.
    EXPECT_EQ(GetFileAttributesW(path.c_str()), c.attributes) << c.what;
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, 16, bytes)) << c.what;
    EXPECT_EQ(bytes, "old") << c.what;
    // INVALID_FILE_ATTRIBUTES means no such file: the failed replace leaves no temporary file
    // beside the target.
    EXPECT_EQ(GetFileAttributesW((path + L".tmp").c_str()), INVALID_FILE_ATTRIBUTES) << c.what;
  }
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  // With both obstacles gone the same call succeeds, so the refusals above came from them.
  EXPECT_TRUE(ReplaceFileBytes(path, "new"));
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(path, 16, bytes));
  EXPECT_EQ(bytes, "new");
  DeleteFileW(path.c_str());
}

}  // namespace
