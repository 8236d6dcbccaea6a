#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

#include "Drawer/core/command_template.h"
#include "Drawer/core/drop_rules.h"
#include "Drawer/core/history_rules.h"
#include "Drawer/core/reveal_command.h"
#include "common/work_count.h"
#include "Drawer/core/row_labels.h"

namespace {

TEST(RowLabels, Table) {
  struct Case {
    std::vector<std::wstring> paths, labels;
  } cases[] = {
      {{L"C:\\Users\\Ann\\notes.txt"}, {L"Ann\\notes.txt"}},
      {{L"C:\\notes.txt", L"plain"}, {L"C:\\notes.txt", L"plain"}},
      // Fewer than three segments: full paths.
      {{L"C:\\a.txt", L"D:\\a.txt"}, {L"C:\\a.txt", L"D:\\a.txt"}},
      {{L"D:\\work\\alpha\\src\\main.c", L"D:\\work\\beta\\src\\main.c", L"D:\\x\\y.c"},
       {L"alpha  \u00B7  src\\main.c", L"beta  \u00B7  src\\main.c", L"x\\y.c"}},
      // Only the letter case differs: nothing tells them apart.
      {{L"C:\\Data\\Docs\\a.txt", L"c:\\data\\DOCS\\A.TXT"}, {L"C:\\Data\\Docs\\a.txt", L"c:\\data\\DOCS\\A.TXT"}},
      // Two of three share the distinguishing folder: the run grows until all differ.
      {{L"E:\\p\\one\\x\\lib\\f.h", L"E:\\p\\one\\y\\lib\\f.h", L"E:\\p\\two\\x\\lib\\f.h"},
       {L"one\\x  \u00B7  lib\\f.h", L"one\\y  \u00B7  lib\\f.h", L"two\\x  \u00B7  lib\\f.h"}},
      // The same path twice.
      {{L"C:\\a\\b\\c.txt", L"C:\\a\\b\\c.txt"}, {L"C:\\a\\b\\c.txt", L"C:\\a\\b\\c.txt"}},
      // UNC paths: the leading "\\" makes no empty segment.
      {{L"\\\\srv\\one\\d\\f.txt", L"\\\\srv\\two\\d\\f.txt"},
       {L"one  \u00B7  d\\f.txt", L"two  \u00B7  d\\f.txt"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::wstring> labels;
    BuildRowLabelsFor(c.paths, labels);
    EXPECT_EQ(labels, c.labels) << (c.paths.empty() ? L"" : c.paths[0]);
  }
}

TEST(RevealCommand, TemplateTable) {
  struct Case {
    const wchar_t *templ, *file, *dir, *want;
  } cases[] = {
      {L"fm.exe {file}", L"C:\\a b\\x.txt", L"C:\\a b", L"fm.exe \"C:\\a b\\x.txt\""},
      // Already in quotes: the quotes are taken over, not doubled.
      {L"fm.exe /select,\"{file}\"", L"C:\\x.txt", L"C:\\", L"fm.exe /select,\"C:\\x.txt\""},
      // A drive root's back-slash must not escape the closing quote.
      {L"fm.exe \"{dir}\" {file}", L"C:\\x.txt", L"C:\\", L"fm.exe \"C:\\\\\" \"C:\\x.txt\""},
      // One pass: a file name holding "{dir}" stays as it is.
      {L"fm.exe {file} {dir}", L"C:\\t\\{dir}.txt", L"C:\\t", L"fm.exe \"C:\\t\\{dir}.txt\" \"C:\\t\""},
      {L"fm.exe --no-args", L"C:\\x", L"C:\\", L"fm.exe --no-args"},
      // Outside quotes within a longer argument: the whole argument is quoted again.
      {L"fm.exe {file}{file}", L"a", L"", L"fm.exe \"aa\""},
      {L"fm.exe --select={file}", L"C:\\a b", L"", L"fm.exe \"--select=C:\\a b\""},
      {L"fm.exe --in=\"x y\"{dir}\\", L"", L"C:\\", L"fm.exe \"--in=x yC:\\\\\\\\\""},
      // Inside an argument the template quotes: bare, a trailing back-slash doubled before the quote.
      {L"fm.exe \"--select={file}\" \"{file} {dir}\"", L"C:\\a b", L"C:\\",
       L"fm.exe \"--select=C:\\a b\" \"C:\\a b C:\\\\\""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandRevealTemplate(c.templ, c.file, c.dir), c.want) << c.templ;
}

// Folder handlers know "%1" and "%*"; a file type's open command also "%L".
TEST(RevealCommand, FolderHandlerAndOpenCommandTable) {
  struct Case {
    bool open;
    const wchar_t *handler, *path, *want;
  } cases[] = {
      {false, L"\"C:\\fm\\fm.exe\" \"%1\"", L"C:\\a b", L"\"C:\\fm\\fm.exe\" \"C:\\a b\""},
      {false, L"C:\\fm\\fm.exe %1", L"C:\\a b", L"C:\\fm\\fm.exe \"C:\\a b\""},
      {false, L"C:\\fm\\fm.exe", L"C:\\a", L"C:\\fm\\fm.exe \"C:\\a\""},
      {false, L"C:\\fm\\fm.exe \"%1\" %*", L"D:\\", L"C:\\fm\\fm.exe \"D:\\\\\" "},
      {false, L"fm.exe %*", L"C:\\a", L"fm.exe  \"C:\\a\""},
      // "%*" removed first cannot join its neighbours into a new "%1".
      {false, L"fm.exe %%*1", L"C:\\a", L"fm.exe %1 \"C:\\a\""},
      {true, L"\"C:\\ed.exe\" \"%1\"", L"C:\\d\\%USERNAME%.txt", L"\"C:\\ed.exe\" \"C:\\d\\%USERNAME%.txt\""},
      {true, L"C:\\ed.exe %L %*", L"C:\\a b.txt", L"C:\\ed.exe \"C:\\a b.txt\" "},
      {true, L"C:\\ed.exe /open", L"C:\\a b.txt", L"C:\\ed.exe /open \"C:\\a b.txt\""},
      // One pass: a path holding "%1" is not replaced again.
      {true, L"C:\\ed.exe %1 %L", L"C:\\%1.txt", L"C:\\ed.exe \"C:\\%1.txt\" \"C:\\%1.txt\""},
  };
  for (const Case& c : cases) {
    std::wstring got = c.open ? ExpandOpenCommand(c.handler, c.path) : ExpandFolderHandler(c.handler, c.path);
    EXPECT_EQ(got, c.want) << c.handler;
  }
}

struct FakeFiles {
  static bool IsFile(const std::wstring& path) {
    for (const wchar_t* f : {L"C:\\Program Files\\Rec Tool\\rec.exe", L"C:\\Program Files\\x.exe",
                             L"C:\\tools\\rec", L"D:\\fm.exe"}) {
      if (path == f) return true;
    }
    return false;
  }
  static std::wstring OnSearchPath(const std::wstring& name) {
    return name == L"fm" || name == L"fm.exe" ? L"C:\\Windows\\fm.exe" : L"";
  }
};

TEST(RevealCommand, ProgramsAreFoundAsProcessCreationFindsThem) {
  const ProgramFiles files = {FakeFiles::IsFile, FakeFiles::OnSearchPath};
  struct Case {
    const wchar_t *line, *program, *launch;  // program "" : none found
  } cases[] = {
      // The shortest blank-separated prefix naming a file, ".exe" added.
      {L"C:\\Program Files\\Rec Tool\\rec {file}", L"C:\\Program Files\\Rec Tool\\rec.exe",
       L"\"C:\\Program Files\\Rec Tool\\rec\" {file}"},
      {L"  C:\\Program Files\\Rec Tool\\rec.exe\t\"{file}\"", L"C:\\Program Files\\Rec Tool\\rec.exe",
       L"  \"C:\\Program Files\\Rec Tool\\rec.exe\"\t\"{file}\""},
      {L"C:\\Program Files\\x Rec Tool\\rec.exe", L"C:\\Program Files\\x.exe",
       L"\"C:\\Program Files\\x\" Rec Tool\\rec.exe"},
      // A name with an extension gets none added; one without keeps it when that file exists.
      {L"C:\\tools\\rec.bat x", L"", L""},
      {L"C:\\tools\\rec x", L"C:\\tools\\rec", L"C:\\tools\\rec x"},
      // Quoted: that name alone.
      {L"\"C:\\Program Files\\Rec Tool\\rec.exe\" a", L"C:\\Program Files\\Rec Tool\\rec.exe",
       L"\"C:\\Program Files\\Rec Tool\\rec.exe\" a"},
      {L"\"C:\\Program Files\\x\" Rec Tool\\rec.exe", L"C:\\Program Files\\x.exe",
       L"\"C:\\Program Files\\x\" Rec Tool\\rec.exe"},
      {L"\"C:\\Program Files\\Rec Tool\\nothing.exe\" a", L"", L""},
      // Bare names come from the search path only; relative folders and drive-relative names never.
      {L"fm {file}", L"C:\\Windows\\fm.exe", L"fm {file}"},
      {L"fm.exe", L"C:\\Windows\\fm.exe", L"fm.exe"},
      {L"\\fm.exe", L"", L""},
      {L"D:fm.exe", L"", L""},
      {L"D:\\fm.exe", L"D:\\fm.exe", L"D:\\fm.exe"},
      {L"   ", L"", L""},
      {L"", L"", L""},
  };
  for (const Case& c : cases) {
    std::wstring program, launch;
    bool found = ResolveCommandProgram(c.line, files, &program, &launch);
    EXPECT_EQ(found, *c.program != 0) << c.line;
    EXPECT_EQ(program, c.program) << c.line;
    EXPECT_EQ(launch, c.launch) << c.line;
  }
}

TEST(RevealCommand, LongLinesOfBlanksAskAboutAFewNamesOnly) {
  // 40,000 words: only the prefixes a path could be are looked up, however long the line.
  static size_t asked = 0;
  const ProgramFiles files = {[](const std::wstring&) { return ++asked, false; },
                              [](const std::wstring&) { return ++asked, std::wstring(); }};
  std::wstring line;
  for (int i = 0; i < 40000; ++i) line += L"C:\\a ";
  std::wstring program, launch;
  const uint64_t before = WorkSteps;
  EXPECT_FALSE(ResolveCommandProgram(line, files, &program, &launch));
  EXPECT_LE(asked, 2 * 260u / 5);
  EXPECT_LE(WorkSteps - before, 1000u);
  // A long program path is still found when the line goes on.
  std::wstring path = L"C:\\" + std::wstring(250, L'p') + L".exe";
  static std::wstring wanted;
  wanted = path;
  const ProgramFiles one = {[](const std::wstring& p) { return p == wanted; },
                            [](const std::wstring&) { return std::wstring(); }};
  EXPECT_TRUE(ResolveCommandProgram(path + L" " + line, one, &program, &launch));
  EXPECT_EQ(program, path);
}

TEST(RevealCommand, SearchPathKeepsOnlyFullPaths) {
  EXPECT_EQ(FullPathFolders(L"C:\\Windows;.;;bin;\\\\srv\\tools;\"C:\\Program Files\\x\";D:rel;\\root"),
            L"C:\\Windows;\\\\srv\\tools;C:\\Program Files\\x");
  EXPECT_EQ(FullPathFolders(L".;"), L"");
}

TEST(RevealCommand, TokensAndFolders) {
  EXPECT_EQ(FirstCommandToken(L"  \"C:\\Program Files\\fm.exe\" {file}"), L"C:\\Program Files\\fm.exe");
  EXPECT_EQ(FirstCommandToken(L"\tfm.exe\t{file}"), L"fm.exe");
  EXPECT_EQ(FirstCommandToken(L"\"unterminated"), L"unterminated");
  EXPECT_EQ(FirstCommandToken(L"   "), L"");
  EXPECT_EQ(RevealFolderOf(L"C:\\x.txt"), L"C:\\");
  EXPECT_EQ(RevealFolderOf(L"C:\\"), L"C:\\");  // never "::ThisPC"
  EXPECT_EQ(RevealFolderOf(L"C:\\a\\x.txt"), L"C:\\a");
}

TEST(History, PushUniqueFront) {
  std::vector<std::wstring> h = {L"A:\\1", L"B:\\2", L"c:\\data"};
  PushUniqueFront(h, L"C:\\Data", 12);
  EXPECT_EQ(h, (std::vector<std::wstring>{L"C:\\Data", L"A:\\1", L"B:\\2"}));
  PushUniqueFront(h, L"", 12);
  EXPECT_EQ(h.size(), 3u);
  std::vector<std::wstring> full;
  for (int i = 0; i < 13; ++i) PushUniqueFront(full, L"C:\\f" + std::to_wstring(i), 12);
  ASSERT_EQ(full.size(), 12u);
  EXPECT_EQ(full.front(), L"C:\\f12");
  EXPECT_EQ(full.back(), L"C:\\f1");  // the oldest went
}

bool AnyDirectory(const std::wstring& path) {
  return path == L"D:\\Projects\\App" || path == L"C:\\" || path == L"D:\\ok";
}

TEST(History, ForegroundTitles) {
  struct Case {
    const wchar_t *title, *want;
  } cases[] = {
      {L"D:\\Projects\\App - Editor", L"D:\\Projects\\App"},
      {L"C:\\ - Files", L"C:\\"},  // the root keeps its back-slash
      {L"C:\\\\ - Files", L"C:\\"},
      {L"Downloads - Files", L""},
      {L"X:\\missing - Files", L""},
      {L"Report in X:\\missing and D:\\ok - Files", L"D:\\ok"},
      {L"C:", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(DrivePathInTitle(c.title, AnyDirectory), c.want) << c.title;
  EXPECT_EQ(TitleStem(L"Downloads - A - Files"), L"Downloads - A");
  EXPECT_EQ(TitleStem(L"Downloads"), L"Downloads");
  std::vector<std::wstring> history = {L"C:\\a\\Music", L"D:\\Users\\downloads", L"E:\\Downloads"};
  EXPECT_EQ(HistoryEntryNamed(history, L"Downloads"), L"D:\\Users\\downloads");
  EXPECT_EQ(HistoryEntryNamed(history, L"Video"), L"");
}

bool InSet(const std::wstring& name, void* context) {
  return static_cast<std::set<std::wstring>*>(context)->count(name) != 0;
}

TEST(Drop, FreeCopyName) {
  std::set<std::wstring> taken = {L"a.txt", L"a (2).txt", L".profile", L"archive.tar.gz", L"noext"};
  EXPECT_EQ(FreeCopyName(L"b.txt", InSet, &taken, 999), L"b.txt");
  EXPECT_EQ(FreeCopyName(L"a.txt", InSet, &taken, 999), L"a (3).txt");
  EXPECT_EQ(FreeCopyName(L".profile", InSet, &taken, 999), L".profile (2)");
  EXPECT_EQ(FreeCopyName(L"archive.tar.gz", InSet, &taken, 999), L"archive.tar (2).gz");
  EXPECT_EQ(FreeCopyName(L"noext", InSet, &taken, 999), L"noext (2)");
  EXPECT_EQ(FreeCopyName(L"a.txt", InSet, &taken, 2), L"");  // out of tries: no name, no overwrite
  taken = {L"trail space .txt", L"blanks  ", L"trail space (2).txt"};
  EXPECT_EQ(FreeCopyName(L"trail space .txt", InSet, &taken, 999), L"trail space (3).txt");
  EXPECT_EQ(FreeCopyName(L"blanks  ", InSet, &taken, 999), L"blanks (2)");
}

// The temporary names of copies: what CopyTemporaryName gives and nothing that only looks like it.
TEST(Drop, CopyTemporaryNames) {
  EXPECT_EQ(CopyTemporaryName(1234, 7), L".caskel-copy-1234-7.part");
  struct Case {
    const wchar_t* name;
    bool temporary;
  } cases[] = {{L".caskel-copy-1234-7.part", true}, {L".caskel-copy-0-1.part", true},
               {L".caskel-copy-1234.part", false},  {L".caskel-copy--7.part", false},
               {L".caskel-copy-12-7-1.part", false}, {L".caskel-copy-1a-7.part", false},
               {L".caskel-copy-1-7.PART", false},   {L"caskel-copy-1-7.part", false},
               {L".caskel-copy-.part", false},      {L"report.part", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsCopyTemporaryName(c.name, wcslen(c.name)), c.temporary) << c.name;
  }
}

// The record of the copies in hand keeps only full paths of temporary names, whatever else the file holds.
TEST(Drop, CopyRecordKeepsOnlyFullTemporaryPaths) {
  std::vector<std::wstring> paths = {L"C:\\drawer\\.caskel-copy-12-1.part", L"\\\\srv\\share\\d\\.caskel-copy-12-2.part",
                                     L"C:\\Users\\\u674e\\Desktop\\.caskel-copy-7-30.part"};
  std::string bytes = FormatCopyRecord(paths);
  EXPECT_EQ(bytes.substr(0, bytes.find('\n') + 1), "C:\\drawer\\.caskel-copy-12-1.part\r\n");
  EXPECT_EQ(ParseCopyRecord(bytes.data(), bytes.size()), paths);
  EXPECT_TRUE(FormatCopyRecord({}).empty());
  const char* rejected[] = {
      "C:\\drawer\\notes.txt",                  // not a temporary name
      "C:\\drawer\\.caskel-copy-notes.part",    // only looks like one
      "drawer\\.caskel-copy-1-1.part",           // relative
      "C:drawer\\.caskel-copy-1-1.part",         // relative to the drive
      "C:\\drawer\\..\\.caskel-copy-1-1.part",  // a ".." part
      "C:\\drawer\\.\\.caskel-copy-1-1.part",   // a "." part
      "C:\\drawer\\\\.caskel-copy-1-1.part",     // an empty part
      "\\\\?\\C:\\.caskel-copy-1-1.part",        // a device form
      "C:\\a*\\.caskel-copy-1-1.part",          // a wildcard
      "C:\\drawer\\.caskel-copy-1-1.part\\inner",  // below a temporary
  };
  for (const char* line : rejected) {
    std::string record = std::string(line) + "\r\nC:\\ok\\.caskel-copy-1-2.part\n";
    EXPECT_EQ(ParseCopyRecord(record.data(), record.size()), (std::vector<std::wstring>{L"C:\\ok\\.caskel-copy-1-2.part"}))
        << line;
  }
  // A bounded count of entries, whatever the file's size.
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "C:\\d\\.caskel-copy-1-" + std::to_string(i) + ".part\n";
  EXPECT_EQ(ParseCopyRecord(many.data(), many.size()).size(), kCopyRecordEntriesMax);
  EXPECT_TRUE(ParseCopyRecord("\r\n\n\r", 4).empty());
}

// Full forms that keep every name as it is, a final dot or blank included.
TEST(Drop, NormalAbsolutePath) {
  struct Case {
    const wchar_t *path, *full;
  } cases[] = {
      {L"C:\\drop\\foo.", L"C:\\drop\\foo."},
      {L"C:\\drop\\foo \\", L"C:\\drop\\foo "},
      {L"c:/drop//inbox/./x.", L"c:\\drop\\inbox\\x."},
      {L"C:\\drop\\a.\\..\\b", L"C:\\drop\\b"},
      {L"C:\\..\\..\\x", L"C:\\x"},
      {L"C:\\", L"C:\\"},
      {L"C:\\.", L"C:\\"},
      {L"\\\\srv\\share\\d\\foo.", L"\\\\srv\\share\\d\\foo."},
      {L"\\\\srv\\share\\..\\..\\d", L"\\\\srv\\share\\d"},
      {L"\\\\srv", L""},
      {L"\\\\?\\C:\\x", L""},
      {L"\\\\.\\pipe\\x", L""},
      {L"drop\\foo.", L""},
      {L"C:foo.", L""},
      {L"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalAbsolutePath(c.path), c.full) << c.path;
}

TEST(Drop, PathAtOrBelow) {
  struct Case {
    const wchar_t *path, *folder;
    bool below;
  } cases[] = {
      {L"C:\\drop", L"C:\\drop", true},
      {L"c:\\DROP\\", L"C:\\drop", true},
      {L"C:\\drop\\inbox\\deep", L"C:\\drop", true},
      {L"C:/drop/inbox", L"C:\\Drop\\", true},
      {L"C:\\dropped", L"C:\\drop", false},  // a longer name is no child
      {L"C:\\dro", L"C:\\drop", false},
      {L"C:\\", L"C:\\drop", false},
      {L"C:\\users\\me\\Desktop", L"C:\\", true},  // everything lies below a drive root
      {L"D:\\drop", L"C:\\drop", false},
      {L"C:\\drop", L"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(PathAtOrBelow(c.path, c.folder), c.below) << c.path << " in " << c.folder;
}

std::vector<uint8_t> MruValue(const std::wstring& app, const std::vector<std::vector<uint8_t>>& items, bool terminator) {
  std::vector<uint8_t> v;
  for (wchar_t c : app) {
    v.push_back(static_cast<uint8_t>(c));
    v.push_back(static_cast<uint8_t>(c >> 8));
  }
  v.push_back(0);
  v.push_back(0);
  for (const auto& item : items) v.insert(v.end(), item.begin(), item.end());
  if (terminator) {
    v.push_back(0);
    v.push_back(0);
  }
  return v;
}

std::vector<uint8_t> FromHex(const char* hex) {
  std::vector<uint8_t> out;
  for (const char* p = hex; p[0] && p[1]; p += 2) out.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
  return out;
}

// A file-system item: size, type, a byte, size, date, time, attributes, the name, then `tail`.
std::vector<uint8_t> FileItem(uint8_t type, const std::vector<uint8_t>& name, const std::vector<uint8_t>& tail = {}) {
  std::vector<uint8_t> item = {0, 0, type, 0, 0, 0, 0, 0, 0x21, 0x59, 0x40, 0x8C, 0x10, 0};
  item.insert(item.end(), name.begin(), name.end());
  item.insert(item.end(), tail.begin(), tail.end());
  item[0] = static_cast<uint8_t>(item.size());
  item[1] = static_cast<uint8_t>(item.size() >> 8);
  return item;
}

// A known-folder item: size, type 0x2E, a byte, the folder's class id (Documents here).
std::vector<uint8_t> KnownFolderItem(size_t cb = 20) {
  std::vector<uint8_t> item = FromHex("14002E80D0A9ABFD7AE7CB4B8A5EDBDFE1D3D9F6");
  item.resize(cb);
  item[0] = static_cast<uint8_t>(cb);
  return item;
}

// A delegate item wrapping a file-system item: size, type 0x74, a byte, 2 bytes, `signature`, the
// inner item's size (`innerSize` when given), the inner item without its size field, 2 bytes, the
// delegate class id `delegate` and the file-system folder's class id, then an extension block.
std::vector<uint8_t> DelegateItem(const std::vector<uint8_t>& name, const char* signature = "CFSF",
                                  const char* delegate = "741A595E96DFD3488D671733BCEE28BA", int innerSize = -1,
                                  bool classIds = true) {
  std::vector<uint8_t> inner = FileItem(0x31, name);
  inner.erase(inner.begin(), inner.begin() + 2);
  size_t n = innerSize >= 0 ? static_cast<size_t>(innerSize) : inner.size();
  std::vector<uint8_t> item = {0, 0, 0x74, 0, 0x1A, 0};
  item.insert(item.end(), signature, signature + 4);
  item.push_back(static_cast<uint8_t>(n));
  item.push_back(static_cast<uint8_t>(n >> 8));
  item.insert(item.end(), inner.begin(), inner.end());
  item.push_back(0);
  item.push_back(0);
  if (classIds) {
    std::vector<uint8_t> ids = FromHex(delegate);
    std::vector<uint8_t> folder = FromHex("A04B36F3B965CE11A9BA00AA004AE837");
    item.insert(item.end(), ids.begin(), ids.end());
    item.insert(item.end(), folder.begin(), folder.end());
    std::vector<uint8_t> block = FromHex("0A000300EFBE0000");
    item.insert(item.end(), block.begin(), block.end());
  }
  item[0] = static_cast<uint8_t>(item.size());
  item[1] = static_cast<uint8_t>(item.size() >> 8);
  return item;
}

TEST(History, DialogMruValues) {
  // My Computer's class id, a drive item padded as the shell writes it, a folder "Data" with its
  // extension block, the same name in UTF-16.
  std::vector<uint8_t> computer = FromHex("14001F50E04FD020EA3A6910A2D808002B30309D");
  std::vector<uint8_t> drive = FromHex("19002F433A5C000000000000000000000000000000000000");
  drive.resize(25);
  std::vector<uint8_t> folder = FileItem(0x31, {'D', 'A', 'T', 'A', 0, 0}, FromHex("0A000300EFBE0000"));
  std::vector<uint8_t> wide = FileItem(0x35, {'D', 0, 'a', 0, 0, 0});
  std::vector<uint8_t> shortRoot(computer.begin(), computer.begin() + 19);
  shortRoot[0] = 19;
  std::vector<uint8_t> unterminated = drive;
  std::fill(unterminated.begin() + 6, unterminated.end(), 'x');
  struct Case {
    std::vector<uint8_t> value;
    bool ok;
  } cases[] = {
      {MruValue(L"app.exe", {drive}, true), true},
      {MruValue(L"app.exe", {computer, drive, folder}, true), true},
      {MruValue(L"app.exe", {computer, drive, wide, folder}, true), true},
      {MruValue(L"app.exe", {drive}, false), false},           // the terminator is missing
      {MruValue(L"app.exe", {{60, 0, 1, 2}}, true), false},    // an item larger than the value
      {MruValue(L"app.exe", {{1, 0}}, true), false},           // an item size below 2
      {MruValue(L"app.exe", {}, true), false},                 // no item at all
      {{'a', 0, 'p', 0}, false},                               // the name never ends
      {{0, 0}, false},
      // A save dialog's entry seen in the wild: a drive item and a folder item whose texts run on
      // past their items.
      {FromHex("64006c006700320030002e00650078006500000011002f433a5c7da4c31f9537fde40d440a1100315d5534"
               "9f800f0931638509ed7ae30000"),
       false},
      {MruValue(L"app.exe", {unterminated}, true), false},                               // drive text runs on
      {MruValue(L"app.exe", {FromHex("07002F433A2F00")}, true), false},                 // no X:\ in it
      {MruValue(L"app.exe", {drive, FileItem(0x31, {'D', 'A', 'T', 'A'})}, true), false},  // name runs on
      {MruValue(L"app.exe", {drive, FileItem(0x31, {0, 0})}, true), false},              // an empty name
      {MruValue(L"app.exe", {drive, FileItem(0x35, {'D', 0, 'a', 0})}, true), false},    // UTF-16 name runs on
      {MruValue(L"app.exe", {drive, FileItem(0x32, {})}, true), false},                  // no room for a name
      {MruValue(L"app.exe", {shortRoot}, true), false},                                  // a class id cut short
      {MruValue(L"app.exe", {FromHex("0600610A0B0C")}, true), false},                   // a kind not read here
      // Known-folder and delegate items of folders under the profile, as later dialogs write them.
      {MruValue(L"app.exe", {computer, KnownFolderItem()}, true), true},
      {MruValue(L"app.exe", {computer, KnownFolderItem(26), folder}, true), true},
      {MruValue(L"app.exe", {computer, KnownFolderItem(), DelegateItem({'W', 'o', 'r', 'k', 0, 0})}, true), true},
      {MruValue(L"app.exe", {computer, KnownFolderItem(19)}, true), false},                 // a class id cut short
      {MruValue(L"app.exe", {KnownFolderItem(), DelegateItem({'W', 0}, "CFSX")}, true), false},  // no signature
      {MruValue(L"app.exe", {KnownFolderItem(), DelegateItem({'W', 0}, "CFSF", "0102030405060708090A0B0C0D0E0F10")}, true),
       false},  // another class id
      {MruValue(L"app.exe", {KnownFolderItem(), DelegateItem({'W', 'o'})}, true), false},    // inner name runs on
      {MruValue(L"app.exe", {KnownFolderItem(), DelegateItem({'W', 0}, "CFSF", "", -1, false)}, true),
       false},                                                                                // no room for the ids
      {MruValue(L"app.exe", {KnownFolderItem(), DelegateItem({'W', 0}, "CFSF", "741A595E96DFD3488D671733BCEE28BA", 400)}, true),
       false},                                                                                // inner size past the item
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    size_t offset = 0;
    EXPECT_EQ(DialogMruIdListOffset(cases[i].value.data(), cases[i].value.size(), &offset), cases[i].ok) << i;
    if (cases[i].ok) {
      EXPECT_EQ(offset, 16u) << i;
    }
  }
  std::vector<uint8_t> order = {2, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0};
  EXPECT_EQ(DialogMruOrder(order.data(), order.size(), 64), (std::vector<uint32_t>{2, 0}));
  std::vector<uint8_t> ragged = {1, 0, 0, 0, 5, 0};
  EXPECT_EQ(DialogMruOrder(ragged.data(), ragged.size(), 64), (std::vector<uint32_t>{1}));
  EXPECT_EQ(DialogMruOrder(order.data(), order.size(), 1), (std::vector<uint32_t>{2}));
}

}  // namespace
