#include "Drawer/core/file_types.h"

#include <gtest/gtest.h>

namespace {

TEST(FileTypes, TableKeepsItsFixedRows) {
  struct Row {
    int row;
    const wchar_t* ext;
    int category, subKind;
  } rows[] = {{0, L"doc", 0, 0},   {15, L"pdf", 0, 3},  {16, L"html", 0, 4}, {60, L"txt", 0, -1},
              {65, L"mhtml", 0, -1}, {66, L"jpg", 1, 0}, {87, L"wmv", 2, 11}, {91, L"tar", 3, -1},
              {93, L"iso", 3, 3},  {94, L"exe", 4, 0},  {100, L"ps1", 4, 2}, {102, L"url", 5, 0}};
  for (const Row& r : rows) {
    EXPECT_STREQ(FileTypeTable[r.row].extension, r.ext);
    EXPECT_EQ(FileTypeTable[r.row].category, r.category) << r.row;
    EXPECT_EQ(FileTypeTable[r.row].subKind, r.subKind) << r.row;
  }
  for (int i = 0; i < kFileTypeCount; ++i) {
    for (int j = i + 1; j < kFileTypeCount; ++j) EXPECT_STRNE(FileTypeTable[i].extension, FileTypeTable[j].extension);
  }
}

TEST(FileTypes, LookupByExtension) {
  struct Case {
    const wchar_t* path;
    int row;
  } cases[] = {
      {L"C:\\d\\Report.DOCX", 1},
      {L"archive.tar.gz", 92},
      {L"Makefile", -1},
      {L"name.", -1},
      {L"my file.doc x", -1},     // a blank after the last dot: no extension
      {L"C:\\a.b\\noext", -1},    // the dot is in a folder name
      {L"C:\\x\\photo.JpEg", 67},
      {L".png", 68},
      {L"notes.txt2", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(FindFileTypeRow(c.path), c.row) << c.path;
}

TEST(FileTypes, TextLikeTypes) {
  for (const wchar_t* p : {L"a.TXT", L"index.html", L"run.ps1", L"main.rs", L"conf.yaml"}) EXPECT_TRUE(IsTextLikeType(p)) << p;
  for (const wchar_t* p : {L"a.pdf", L"setup.exe", L"README", L"book.docx", L"x.png"}) EXPECT_FALSE(IsTextLikeType(p)) << p;
}

TEST(FileTypes, NewTabsTakeThePaletteInTurn) {
  EXPECT_EQ(DefaultAccent(0), 0xD47800u);
  EXPECT_EQ(DefaultAccent(7), 0x107C10u);
  EXPECT_EQ(DefaultAccent(12), 0xD47800u);
}

}  // namespace
