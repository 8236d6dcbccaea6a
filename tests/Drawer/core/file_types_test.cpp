/*
 * Fixes the file type table row by row, then the functions that answer questions about a path's
 * type and the default tab colours. The first test walks short lists of extensions beside the real
 * table with one running row number, so order counts as much as content. The lookup test expects
 * those same row numbers, so inserting or moving a row changes both tests.
 */
#include "Drawer/core/file_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(FileTypes, EveryRowInItsFixedPlace) {
  // Runs of rows with one category; a run's sub-kinds are one for all rows or one per row.
  struct Run {
    int category;
    const wchar_t* extensions;
    std::vector<int> subKinds;
  } runs[] = {
      {0, L"doc docx rtf wps wpt", {0}},
      {0, L"xls xlsx csv tsv et ett", {1}},
      {0, L"ppt pptx dps dpt", {2}},
      {0, L"pdf", {3}},
      {0, L"html htm", {4}},
      {0, L"js mjs cjs", {5}},
      {0, L"ts tsx jsx", {6}},
      {0, L"css scss less", {7}},
      {0, L"json", {8}},
      {0, L"py", {9}},
      {0, L"java kt kts scala swift", {10}},
      {0, L"c h cpp hpp cc cxx", {11}},
      {0, L"cs vb", {12}},
      {0, L"go", {13}},
      {0, L"rs", {14}},
      {0, L"php", {15}},
      {0, L"sh bash zsh", {16}},
      {0, L"sql", {17}},
      {0, L"vue", {18}},
      {0, L"xml yaml yml toml ini cfg conf", {19}},
      {0, L"rb pl lua", {20}},
      {0, L"txt md log epub mht mhtml", {-1}},
      {1, L"jpg jpeg png gif bmp webp svg ico tif tiff", {0}},
      {2, L"mp3 wav flac m4a aac ogg mp4 mov mkv avi webm wmv", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {3, L"zip rar 7z tar gz iso", {0, 1, 2, -1, -1, 3}},
      {4, L"exe", {0}},
      {4, L"msi msix appx", {1}},
      {4, L"bat cmd ps1", {2}},
      {5, L"lnk url", {0}},
  };
  int row = 0;
  for (const Run& run : runs) {
    std::wstring list = run.extensions;
    // Position of the extension within its run, used to pick its sub-kind: in the archive run
    // "iso" is at 5 and gets 3, while "tar" and "gz" at 3 and 4 get -1.
    size_t k = 0;
    for (size_t at = 0; at < list.size(); ++k) {
      size_t blank = list.find(L' ', at);
      // The last extension has no blank after it. Taking the end of the list instead sets `at` to
      // size + 1 below, which ends the loop.
      if (blank == std::wstring::npos) blank = list.size();
      std::wstring ext = list.substr(at, blank - at);
      at = blank + 1;
      // Stops the test before a run list longer than the table would read past its end.
      ASSERT_LT(row, kFileTypeCount);
      int subKind = run.subKinds.size() == 1 ? run.subKinds[0] : run.subKinds[k];
      EXPECT_STREQ(FileTypeTable[row].extension, ext.c_str()) << "row " << row;
      EXPECT_EQ(FileTypeTable[row].category, run.category) << "row " << row;
      EXPECT_EQ(FileTypeTable[row].subKind, subKind) << "row " << row;
      ++row;
    }
  }
  // The loop only checks rows the runs reach, so both counts are needed to notice rows added at
  // the table's end.
  EXPECT_EQ(row, 103);
  EXPECT_EQ(kFileTypeCount, 103);
}

TEST(FileTypes, LookupByExtension) {
  struct Case {
    const wchar_t* path;
    // Index into FileTypeTable, or -1 for no match. Only the text after the last dot counts, in
    // any letter case, so "archive.tar.gz" is found as "gz" in row 92.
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
  // The category alone cannot decide this: "html" and "pdf" are both in category 0, "ps1" and
  // "exe" both in 4, yet only the first of each pair is text-like.
  for (const wchar_t* p : {L"a.TXT", L"index.html", L"run.ps1", L"main.rs", L"conf.yaml"}) EXPECT_TRUE(IsTextLikeType(p)) << p;
  for (const wchar_t* p : {L"a.pdf", L"setup.exe", L"README", L"book.docx", L"x.png"}) EXPECT_FALSE(IsTextLikeType(p)) << p;
}

TEST(FileTypes, NewTabsTakeThePaletteInTurn) {
  EXPECT_EQ(DefaultAccent(0), 0xD47800u);
  EXPECT_EQ(DefaultAccent(7), 0x107C10u);
  // Index 12 gives the colour of index 0 again, so the palette repeats rather than running out.
  EXPECT_EQ(DefaultAccent(12), 0xD47800u);
}

}  // namespace
