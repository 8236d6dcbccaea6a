// The readers on archives made by the reference tools (and our own stored RAR writer), compared
// with bsdtar's listing after the folder and clutter rules, and on crafted damaged files.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include <cstring>

#include "Drawer/core/drawer_state.h"
#include "Drawer/search/archive_file.h"
#include "Drawer/search/document_text.h"
#include "Drawer/search/query_match.h"
#include "common/utf.h"

namespace {

std::string gDir;

class ArchiveTools : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!gDir.empty()) return;
    char tmpl[] = "/tmp/archtestXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    gDir = tmpl;
    std::string cmd = std::string("python3 '") + std::getenv("ARCHIVE_SCRIPT") + "' " + gDir + " --big";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
};

struct Listed {
  bool ok = false;
  ArchiveListing listing;
};

Listed List(const std::string& name, const wchar_t* ext = nullptr, bool firstOnly = false) {
  Listed r;
  r.listing.firstOnly = firstOnly;
  StdioSource src;
  EXPECT_TRUE(src.Open(gDir + "/" + name)) << name;
  ArchiveFile a;
  a.file = &src;
  a.size = src.size;
  std::wstring e;
  size_t dot = name.rfind('.');
  if (!ext && dot != std::string::npos) e = Utf8ToWide(name.data() + dot, name.size() - dot);
  r.ok = a.ListEntries(r.listing, ext ? ext : (e.empty() ? nullptr : e.c_str()));
  return r;
}

std::vector<std::string> Lines(const std::string& command) {
  std::vector<std::string> out;
  FILE* p = popen(command.c_str(), "r");
  char buf[4096];
  while (p && std::fgets(buf, sizeof buf, p)) {
    std::string l = buf;
    while (!l.empty() && l.back() == '\n') l.pop_back();
    out.push_back(l);
  }
  if (p) pclose(p);
  return out;
}

std::vector<std::string> Bsdtar(const std::string& name) {
  return Lines("bsdtar -tf '" + gDir + "/" + name + "' 2>/dev/null");
}

std::set<std::string> Names(const ArchiveListing& l) {
  std::set<std::string> s;
  for (const std::wstring& n : l.names) s.insert(WideToUtf8(n));
  return s;
}

// bsdtar's names after the readers' rules: folders (trailing "/") dropped, or kept without the
// slash (7z), or only the top level with "/" on folders (ISO); then the clutter rules.
std::set<std::string> Expected(const std::string& name, char mode) {
  std::vector<std::string> tool = Bsdtar(name);
  ArchiveListing l;
  for (const std::string& n : tool) {
    std::string v = n;
    if (mode == 'f') {
      if (!v.empty() && v.back() == '/') continue;
    } else if (mode == '7') {
      if (!v.empty() && v.back() == '/') v.pop_back();
    } else if (mode == 'i') {
      if (v == "." || v.find('/') != std::string::npos) continue;
      for (const std::string& other : tool) {
        if (other.compare(0, v.size() + 1, v + "/") == 0) {
          v += "/";
          break;
        }
      }
    }
    l.AddEntry(Utf8ToWide(v.data(), v.size()));
  }
  return Names(l);
}

TEST_F(ArchiveTools, AgreeWithBsdtar) {
  struct Case {
    const char* file;
    char mode;
  } cases[] = {{"tool-ustar.tar", 'f'}, {"tool-pax.tar", 'f'}, {"tool-gnutar.tar", 'f'}, {"plain.7z", '7'},
               {"tool.cab", 'f'},       {"joliet.iso", 'i'},   {"plain.iso", 'i'},       {"py.zip", 'f'},
               {"zip64.zip", 'f'}};
  for (const Case& c : cases) {
    Listed r = List(c.file);
    EXPECT_TRUE(r.ok) << c.file;
    std::set<std::string> want = Expected(c.file, c.mode);
    EXPECT_FALSE(want.empty()) << c.file;
    EXPECT_EQ(Names(r.listing), want) << c.file;
  }
}

TEST_F(ArchiveTools, ListerToolPrintsTheReadersNames) {
  for (const char* f : {"tool.zip", "tool-pax.tar", "plain.7z", "tool.cab", "joliet.iso", "unix4.rar", "stored5.rar"}) {
    std::vector<std::string> printed = Lines(std::string(std::getenv("LIST_ARCHIVE")) + " '" + gDir + "/" + f + "'");
    std::set<std::string> names = Names(List(f).listing);
    EXPECT_EQ(std::set<std::string>(printed.begin(), printed.end()), names) << f;
    EXPECT_EQ(printed.size(), names.size()) << f;
  }
}

TEST_F(ArchiveTools, MatcherToolAgreesWithGrep) {
  std::string names = gDir + "/names.txt";
  FILE* f = std::fopen(names.c_str(), "w");
  ASSERT_NE(f, nullptr);
  for (const std::wstring& n : List("zip64.zip").listing.names) std::fprintf(f, "%s\n", WideToUtf8(n).c_str());
  std::fclose(f);
  std::string tool = std::getenv("MATCH_LINES");
  struct Case {
    const char* query;
    const char* grep;
  } cases[] = {{"FILE0012", "grep -F -i -c FILE0012"},
               {"re:^dir0[1-3]./file[0-9]*7\\.txt$", "grep -E -c '^dir0[1-3]./file[0-9]*7\\.txt$'"},
               {"re:(12|34)5", "grep -E -c '(12|34)5'"}};
  for (const Case& c : cases) {
    std::vector<std::string> ours = Lines(tool + " -c '" + c.query + "' " + names);
    std::vector<std::string> ref = Lines(std::string(c.grep) + " " + names);
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_EQ(ours, ref) << c.query;
    EXPECT_NE(ref[0], "0") << c.query;
  }
}

TEST_F(ArchiveTools, MatcherToolAgreesWithTheQueryRule) {
  // Mixed lines, some non-ASCII or invalid, some long, the last one without a line feed.
  std::vector<std::string> lines = {"\xc3\x89mile REPORT.txt", "report\xff", "x\xc3\xa9report", "no", "RePoRt",
                                    std::string(5000, 'r') + "eport" + std::string(70, 'x'), "\xc3\x89T\xc3\x89 report",
                                    "rep\xc3\xa9ort", "\xc5\xbfhare.txt", "SHARE", "shar e", "\xe2\x84\xaa" "elvin",
                                    "\xc3\x89MILE", "SkInS.png", "\xc5\xbf\xe2\x84\xaa" "ins", "report"};
  std::string file = gDir + "/mixed.txt";
  FILE* f = std::fopen(file.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  for (size_t i = 0; i < lines.size(); ++i) std::fprintf(f, i + 1 < lines.size() ? "%s\n" : "%s", lines[i].c_str());
  std::fclose(f);
  std::string tool = std::getenv("MATCH_LINES");
  for (const char* q : {"report", "\xc3\xa9t\xc3\xa9 report", "re:rep.ort", "re:^x.+t$ r", "REPORT re:\\.txt$", "share",
                        "kelvin", "\xc3\xa9mile", "share re:\\.txt$", "skins"}) {
    QueryText = Utf8ToWide(q, std::strlen(q));
    size_t want = 0;
    for (const std::string& l : lines) want += MatchesQuery(Utf8ToWide(l.data(), l.size())) ? 1 : 0;
    std::vector<std::string> ours = Lines(tool + " -c '" + q + "' " + file);
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_EQ(ours[0], std::to_string(want)) << q;
  }
  QueryText.clear();
}

TEST_F(ArchiveTools, MatcherToolMatchesALongLineOnItsFirstMebibyte) {
  // A 3 MiB line without a line feed among short ones: the word in its first mebibyte counts, the
  // one beyond it is never read into the match, and the lines after it are still matched.
  std::string file = gDir + "/long-line.txt";
  FILE* f = std::fopen(file.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::string filler(3 << 20, 'x');
  filler.replace(1000, 6, "report");
  filler.replace(filler.size() - 100, 6, "beyond");
  std::fprintf(f, "report one\n%s\nreport two\nbeyond\n", filler.c_str());
  std::fclose(f);
  std::string tool = std::getenv("MATCH_LINES");
  EXPECT_EQ(Lines(tool + " -c report " + file), std::vector<std::string>{"3"});
  EXPECT_EQ(Lines(tool + " -c beyond " + file), std::vector<std::string>{"1"});
  EXPECT_EQ(Lines(tool + " -c re:x+beyond " + file), std::vector<std::string>{"0"});
}

// The host's reading of name bytes in the ANSI code page (1252).
std::string Ansi(const std::string& bytes) { return WideToUtf8(Cp1252ToWide(bytes.data(), bytes.size())); }

TEST_F(ArchiveTools, ZipNamesWithoutTheUtf8Flag) {
  // zip stores these UTF-8 bytes without the flag: a name with a letter above U+07FF is UTF-8, one
  // whose letters all lie below U+0800 may as well be code-page bytes and is read in the ANSI code
  // page.
  std::set<std::string> names = Names(List("tool.zip").listing);
  EXPECT_EQ(names.count("\xe4\xb8\xad\xe6\x96\x87/\xe6\x8a\xa5\xe5\x91\x8a.doc"), 1u);
  EXPECT_EQ(names.count(Ansi("\xc3\x89mile.txt")), 1u);
  EXPECT_EQ(names.count("docs/deep/notes.txt"), 1u);
  EXPECT_EQ(names.count("docs/"), 0u);
  Listed latin = List("latin.zip");
  ASSERT_TRUE(latin.ok);
  EXPECT_EQ(Names(latin.listing),
            (std::set<std::string>{Ansi("Gr\xc3\xb6\xc3\x9f" "e.txt"),
                                   Ansi("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82/\xd0\xbc\xd0\xb8\xd1\x80.txt")}));
  // bsdtar's names in code page 936, unflagged: "目录" and "学习" are valid UTF-8 below U+0800.
  std::set<std::string> gbk = {Ansi("\xc4\xbf\xc2\xbc.txt"), Ansi("\xd1\xa7\xcf\xb0.txt")};
  EXPECT_EQ(Names(List("gbk.zip").listing), gbk);
  std::vector<std::string> printed = Lines(std::string(std::getenv("LIST_ARCHIVE")) + " '" + gDir + "/gbk.zip'");
  EXPECT_EQ(std::set<std::string>(printed.begin(), printed.end()), gbk);
}

TEST_F(ArchiveTools, StoredRarArchives) {
  std::set<std::string> want = {"docs/guide.md", "empty.txt", "readme.txt"};
  for (const char* f : {"stored5.rar", "unix4.rar", "win4.rar"}) {
    Listed r = List(f);
    EXPECT_TRUE(r.ok) << f;
    EXPECT_EQ(Names(r.listing), want) << f;  // folders dropped; Unix group-write files kept
    std::vector<std::string> tool = Bsdtar(f);  // our writer's archives are real ones
    EXPECT_EQ(tool.size(), 4u) << f;
  }
}

TEST_F(ArchiveTools, Zip64ListsAllNamesAndKeepsFirst256) {
  Listed r = List("zip64.zip");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.listing.names.size(), 70000u);
  ASSERT_EQ(r.listing.firstNames.size(), 256u);
  EXPECT_EQ(r.listing.firstNames[0], L"dir000/file00000.txt");
  EXPECT_EQ(r.listing.firstNames[255], L"dir055/file00255.txt");
}

// The peek lists with firstOnly: every archive here, sound or damaged, gives the same result, first
// names and count as the full listing, and finds each of its names.
TEST_F(ArchiveTools, APeekListingAgreesWithTheFullListing) {
  DIR* dir = opendir(gDir.c_str());
  ASSERT_NE(dir, nullptr);
  std::vector<std::string> files;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] != '.') files.push_back(e->d_name);
  }
  closedir(dir);
  EXPECT_GE(files.size(), 30u);
  for (const std::string& f : files) {
    Listed full = List(f), peek = List(f, nullptr, true);
    EXPECT_EQ(peek.ok, full.ok) << f;
    EXPECT_EQ(peek.listing.firstNames, full.listing.firstNames) << f;
    EXPECT_EQ(peek.listing.DistinctCount(), full.listing.names.size()) << f;
    EXPECT_TRUE(peek.listing.names.empty()) << f;
    size_t missing = 0;
    for (const std::wstring& n : full.listing.names) missing += !peek.listing.HasName(n) + peek.listing.HasName(n + L"~");
    EXPECT_EQ(missing, 0u) << f;
  }
}

TEST_F(ArchiveTools, RefusedAndDamagedFiles) {
  struct Case {
    const char* file;
    bool ok;
    size_t names;
  } cases[] = {
      {"comment-max.zip", true, 1}, {"comment-far.zip", false, 0}, {"saturated.zip", false, 0},
      {"truncated.zip", false, 0},  {"encoded.7z", false, 0},      {"encrypted.7z", false, 0},
      {"encrypted4.rar", false, 0}, {"encrypted5.rar", false, 0},  {"noend.tar", false, 6},
      {"nosig.zip", true, 4},       {"nosig.bin", false, 0},       {"slash.tar", true, 1},
  };
  for (const Case& c : cases) {
    Listed r = List(c.file);
    EXPECT_EQ(r.ok, c.ok) << c.file;
    EXPECT_EQ(r.listing.names.size(), c.names) << c.file;
  }
  EXPECT_EQ(List("slash.tar").listing.firstNames, std::vector<std::wstring>{L"odd/"});
}

TEST_F(ArchiveTools, TarNamesAsStored) {
  // pax size and path, GNU long names and GNU sparse maps are read as bsdtar reads them, so the
  // walk never lists file data as names.
  for (const char* f : {"pax-size.tar", "gnu-long.tar", "gnu-sparse.tar"}) {
    Listed r = List(f);
    EXPECT_TRUE(r.ok) << f;
    EXPECT_EQ(Names(r.listing), Expected(f, 'f')) << f;
    EXPECT_EQ(r.listing.names.size(), 2u) << f;
  }
  std::string longPath;
  for (int i = 0; i < 30; ++i) longPath += "deep/";
  EXPECT_EQ(Names(List("pax-size.tar").listing), (std::set<std::string>{longPath + "pax-long-name.txt", "after.txt"}));
  // A header with a wrong checksum ends the walk: no names from it or after it.
  Listed bad = List("badsum.tar");
  EXPECT_TRUE(bad.ok);
  EXPECT_EQ(Names(bad.listing), (std::set<std::string>{"one.txt", "two.txt"}));
}

TEST_F(ArchiveTools, TarMembersAfterASizeNoFileHoldsAreListed) {
  // A base-256 size of 2^62 and a pax size of 2^62: the walk passes the blocks after such a header
  // until the next header, so the members after them are listed; a pax path past what a listing
  // keeps shows its start and end.
  Listed r = List("huge-size.tar");
  EXPECT_TRUE(r.ok);
  std::string cutPath = std::string(3071, 'l') + "\xE2\x80\xA6" + std::string(1024 - 10, 'l') + "-later.txt";
  EXPECT_EQ(Names(r.listing), (std::set<std::string>{"first.txt", "huge.bin", cutPath, "pax-huge.bin", "last.txt"}));
}

TEST_F(ArchiveTools, TarContentMeetsTheMembersTheListingMeets) {
  // The content search walks as the listing does: pax paths and GNU long names name the members,
  // a bad checksum ends the walk, and after a size no file holds the next sound header goes on.
  struct {
    const char* file;
    std::string text;
  } cases[] = {
      {"huge-size.tar", "first.txt\nok\nhuge.bin\n" + std::string(5000, 'l') + "-later.txt\nok\npax-huge.bin\nlast.txt\nok\n"},
      {"badsum.tar", "one.txt\ndata\ntwo.txt\ndata\n"},
      {"gnu-long.tar", [] {
         std::string s;
         for (int i = 0; i < 40; ++i) s += "gnu/";
         return s + "long-file-name.txt\nx\nshort.txt\nx\n";
       }()},
  };
  for (const auto& c : cases) {
    FILE* f = std::fopen((gDir + "/" + c.file).c_str(), "rb");
    ASSERT_NE(f, nullptr) << c.file;
    std::string bytes;
    char buf[65536];
    for (size_t got; (got = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, got);
    std::fclose(f);
    std::string out;
    EXPECT_TRUE(ExtractTextFromBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), L".tar", out))
        << c.file;
    EXPECT_EQ(out, c.text) << c.file;
  }
}

TEST_F(ArchiveTools, ZipUnicodePathField) {
  // Stored as UTF-8 without the flag: the Unicode Path field (UTF-8) names it when its CRC belongs
  // to the stored name; otherwise the stored bytes stand (read in the ANSI code page), not the
  // field's "sub/other.txt".
  EXPECT_EQ(Names(List("unicode-path.zip").listing), (std::set<std::string>{"sub/\xc3\xbcn\xc3\xaf.txt"}));
  EXPECT_EQ(Names(List("unicode-path-stale.zip").listing), (std::set<std::string>{Ansi("sub/\xc3\xbcn\xc3\xaf.txt")}));
}

TEST_F(ArchiveTools, ClutterRules) {
  Listed r = List("py.zip");
  EXPECT_EQ(Names(r.listing), (std::set<std::string>{"a.txt", "dir/b.txt", "x/__MACOSX/y", "\xc3\x89mile.txt"}));
}

}  // namespace
