/*
 * Checks the ini format on text and bytes held in memory. Bytes are decoded to text, the text is
 * parsed into sections, the sections are applied to a DrawersIniData, and that state can be
 * formatted back to text; each test enters this chain at the step it is about. Load joins parsing
 * and applying, and Describe reduces the drawers to one string that is easy to compare. Some tests
 * format what they loaded, so that reading and writing are held to the same rules.
 */
#include "Drawer/core/drawers_ini_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool AnyPathUsable(const std::wstring&) { return true; }

// Starts from a fresh state, so the result holds just what the text and the defaults give. A test
// about values set beforehand has to call ApplyIniSections itself.
DrawersIniData Load(const std::wstring& text,
                    bool (*usable)(const std::wstring&) = AnyPathUsable) {
  DrawersIniData data;
  ApplyIniSections(ParseIniText(text), usable, data);
  return data;
}

// Keeps order, name and category, each drawer followed by a blank: an Inbox alone gives "Inbox:-1
// ". Accents are left out, so tests about them read the tabs directly.
std::wstring Describe(const DrawersIniData& d) {
  std::wstring out;
  for (const DrawerTab& t : d.tabs) out += t.name + L":" + std::to_wstring(t.category) + L" ";
  return out;
}

// Takes ints so that zeros and values above 0x7F can be listed as they are; the string carries its
// own length, so a zero does not end it.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

TEST(DrawersIniFormat, SavesAKnownStateByteForByte) {
  DrawersIniData d;
  // Accents are saved in decimal: 0xD47800 becomes 13924352 and 0x107C10 becomes 1080336. The
  // query stays unset, and the expected text has no LastQuery line for it.
  d.tabs = {{L"Inbox", 0xD47800, -1, {}}, {L"文档", 0x107C10, 0, {}}};
  d.lastFolder = L"C:\\Work";
  d.drawerRoot = L"D:\\Drop";
  d.folderHistory = {L"C:\\Work", L"C:\\Old"};
  d.queryHistory = {L"report"};
  const std::wstring expected =
      L"[General]\r\nCount=2\r\nLastFolder=C:\\Work\r\nDrawerRoot=D:\\Drop\r\nHist0=C:\\Work\r\nHist1=C:\\Old\r\n"
      L"QH0=report\r\n[D0]\r\nName=Inbox\r\nAccent=13924352\r\nCat=-1\r\n[D1]\r\nName=文档\r\nAccent=1080336\r\n"
      L"Cat=0\r\n";
  EXPECT_EQ(FormatDrawersIni(d), expected);

  std::string bytes = EncodeUtf16LeWithBom(L"[\x6587");
  // Low byte first after the mark: U+6587 is written as 87 65.
  EXPECT_EQ(bytes, Bytes({0xFF, 0xFE, '[', 0, 0x87, 0x65}));
  // What is saved reads back as the same state.
  DrawersIniData back = Load(DecodeIniBytes(reinterpret_cast<const uint8_t*>(bytes.data()), 0, 1252) + expected);
  EXPECT_EQ(FormatDrawersIni(back), expected);
}

TEST(DrawersIniFormat, HistoriesAreCappedWhenSaved) {
  DrawersIniData d;
  for (int i = 0; i < 14; ++i) d.folderHistory.push_back(L"F" + std::to_wstring(i));
  for (int i = 0; i < 8; ++i) d.queryHistory.push_back(L"q" + std::to_wstring(i));
  std::wstring text = FormatDrawersIni(d);
  // The front of each list is kept. Of F0 to F13 the twelfth, F11, is the last one written; of q0
  // to q7 it is the sixth, q5.
  EXPECT_NE(text.find(L"Hist11=F11\r\n"), std::wstring::npos);
  EXPECT_EQ(text.find(L"Hist12="), std::wstring::npos);
  EXPECT_NE(text.find(L"QH5=q5\r\n"), std::wstring::npos);
  EXPECT_EQ(text.find(L"QH6="), std::wstring::npos);
}

// A mark decides first; without one, bytes that are strictly valid UTF-8 are read as such, and
// anything else goes through the code page as a whole. In the cut sequence the valid pair C3 BC is
// therefore read as two ANSI characters too, because the E6 96 after it lacks its third byte.
TEST(DrawersIniFormat, DecodesByItsMarks) {
  struct Case {
    const char* what;
    std::string bytes;
    std::wstring text;
  } cases[] = {
      {"UTF-16LE, odd last byte dropped", Bytes({0xFF, 0xFE, 'A', 0, 0x87, 0x65, 'x'}), L"A\x6587"},
      {"UTF-16BE", Bytes({0xFE, 0xFF, 0, 'A', 0x65, 0x87}), L"A\x6587"},
      {"UTF-8 with a mark", Bytes({0xEF, 0xBB, 0xBF, '[', 0xE6, 0x96, 0x87, ']'}), L"[\x6587]"},
      {"ANSI (1252 here)", Bytes({'N', '=', 0xE9}), L"N=\xE9"},
      {"UTF-8 without a mark", Bytes({'[', 0xE6, 0x96, 0x87, 0xE6, 0xA1, 0xA3, ']'}), L"[\x6587\x6863]"},
      {"two-byte UTF-8 without a mark", Bytes({'B', 0xC3, 0xBC, 'c'}), L"B\xFC" L"c"},
      {"four-byte UTF-8 without a mark", Bytes({0xF0, 0x9F, 0x98, 0x80}), L"\xD83D\xDE00"},
      {"cut UTF-8 sequence is ANSI", Bytes({'a', 0xC3, 0xBC, 0xE6, 0x96}), L"a\xC3\xBC\xE6\x2013"},
      {"overlong form is ANSI", Bytes({0xC0, 0xAF, 0xC3, 0xBC}), L"\xC0\xAF\xC3\xBC"},
      {"encoded surrogate is ANSI", Bytes({0xED, 0xA0, 0x80}), L"\xED\xA0\x20AC"},
      {"past U+10FFFF is ANSI", Bytes({0xF4, 0x90, 0x80, 0x80}), L"\xF4\x90\x20AC\x20AC"},
      {"plain ASCII", Bytes({'N', '=', 'a'}), L"N=a"},
      {"mark left after decoding", Bytes({0xFF, 0xFE, 0xFF, 0xFE, 'A', 0}), L"A"},
      {"only a mark", Bytes({0xFF, 0xFE}), L""},
  };
  for (const Case& c : cases) {
    // The code page is passed in, so the ANSI results do not depend on the machine's setting: 0x80
    // is U+20AC and 0x96 is U+2013 in 1252.
    EXPECT_EQ(DecodeIniBytes(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), 1252), c.text)
        << c.what;
  }
  EXPECT_EQ(DecodeIniBytes(nullptr, 0, 1252), L"");
}

// UTF-16LE is held to more than the other encodings: beyond its mark it must end in a line break,
// as a save's text does, so a cut at an even length is noticed too. UTF-16BE and text without a
// mark may end anywhere, since an editor may leave out the last line break.
TEST(DrawersIniFormat, TellsBytesThatDoNotDecodeWhole) {
  struct Case {
    const char* what;
    std::string bytes;
    bool whole;
  } cases[] = {
      {"empty", "", true},
      {"only a mark", Bytes({0xFF, 0xFE}), true},
      {"UTF-16LE ending in CR LF", Bytes({0xFF, 0xFE, 'A', 0, '\r', 0, '\n', 0}), true},
      {"UTF-16LE cut after a character", Bytes({0xFF, 0xFE, 'A', 0, '\r', 0, '\n', 0, 'N', 0}), false},
      {"UTF-16LE of an odd length", Bytes({0xFF, 0xFE, 'A', 0, '\n', 0, 'x'}), false},
      {"UTF-16LE with a NUL", Bytes({0xFF, 0xFE, 0, 0, '\n', 0}), false},
      {"UTF-16BE without a last line break", Bytes({0xFE, 0xFF, 0, 'A'}), true},
      {"UTF-16BE of an odd length", Bytes({0xFE, 0xFF, 0, 'A', 0}), false},
      {"UTF-8 with a mark", Bytes({0xEF, 0xBB, 0xBF, 'N', 0xC3, 0xBC}), true},
      {"ill-formed UTF-8 after a mark", Bytes({0xEF, 0xBB, 0xBF, 'N', 0xC3}), false},
      {"ANSI", Bytes({'N', '=', 0xE9}), true},
      {"zeroed bytes", std::string(64, '\0'), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IniBytesDecodeWhole(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.whole)
        << c.what;
  }
}

TEST(DrawersIniFormat, Utf8WithMarkKeepsTheGeneralSectionAndNames) {
  // The mark must be gone before parsing. Left in front of the first bracket it would cost the
  // General section, and LastQuery with it.
  std::string bytes = "\xEF\xBB\xBF[General]\r\nLastQuery=x\r\n[D0]\r\nName=\xE6\x96\x87\xE6\xA1\xA3\r\nCat=0\r\n";
  DrawersIniData d = Load(DecodeIniBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 1252));
  EXPECT_EQ(d.lastQuery, L"x");
  EXPECT_EQ(Describe(d), L"Inbox:-1 文档:0 ");
}

TEST(DrawersIniFormat, ParsesLinesAsTheyStand) {
  std::vector<IniSection> s = ParseIniText(
      L"Name=before any section\n[A]x\r\r\n;Name=comment\n\n Name=blank\nName=a=b\nName=c\nnoequals\n[B\n=empty key\n"
      L"[A]\nName=second\n");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].name, L"A");
  EXPECT_EQ(s[0].values.at(L"Name"), L"c");  // a repeated key takes the last value
  EXPECT_EQ(s[0].values.at(L" Name"), L"blank");
  EXPECT_EQ(s[0].values.at(L""), L"empty key");  // "[B" without ']' opens nothing
  // The three keys are "Name", " Name" and the empty one. "Name=a=b" is split at its first equals
  // sign; a split at the last would have added a fourth key, "Name=a".
  EXPECT_EQ(s[0].values.size(), 3u);
  // Compares addresses: the result points into the vector, so it is valid just as long as the
  // vector is left unchanged.
  EXPECT_EQ(FindIniSection(s, L"A"), &s[0]);  // the first of two equal names
  EXPECT_EQ(FindIniSection(s, L"B"), nullptr);
}

// Category is taken from Cat, then from Role, then from a known name; a drawer that gets none is
// dropped, as "Pictures" is. The first drawer of a category wins, a missing number ends the walk,
// and an Inbox is put in front when none was read. Cat=12 counts as -1, so "Big" becomes the Inbox
// and the real one after it is a duplicate.
TEST(DrawersIniFormat, BuildsTheDrawersFromLegacyAndOddInput) {
  struct Case {
    const wchar_t* what;
    const wchar_t* text;
    const wchar_t* drawers;
  } cases[] = {
      {L"no drawers", L"[General]\nCount=0\n", L"Inbox:-1 "},
      {L"duplicate category", L"[D0]\nName=Work\nCat=0\n[D1]\nName=Docs\nCat=0\n", L"Inbox:-1 Work:0 "},
      {L"gap in numbering", L"[D0]\nName=Inbox\n[D2]\nName=Images\n", L"Inbox:-1 "},
      {L"empty name skips", L"[D0]\nName=\nCat=1\n[D1]\nName=Pics\nCat=1\n", L"Inbox:-1 Pics:1 "},
      {L"by name", L"[D0]\nName=收件箱\n[D1]\nName=Installers\n[D2]\nName=Pictures\n", L"收件箱:-1 Installers:3 "},
      {L"legacy Role", L"[D0]\nName=A\nRole=0\n[D1]\nName=B\nRole=1\n[D2]\nName=C\nRole=2\n[D3]\nName=D\nRole=5\n",
       L"A:-1 B:0 C:1 D:3 "},
      {L"Role 9 and negative decide by name", L"[D0]\nName=Images\nRole=9\n[D1]\nName=Documents\nRole=-2\n",
       L"Inbox:-1 Images:1 Documents:0 "},
      {L"Cat wins over Role", L"[D0]\nName=X\nCat=6\nRole=1\n", L"Inbox:-1 X:6 "},
      {L"Cat out of range is the Inbox", L"[D0]\nName=Big\nCat=12\n[D1]\nName=Inbox\nCat=-1\n", L"Big:-1 "},
      {L"blank before the key", L"[D0]\n Name=Inbox\n", L"Inbox:-1 "},
      {L"[general] is another section", L"[general]\nLastQuery=q\n[D0]\nName=Work\nCat=0\n", L"Inbox:-1 Work:0 "},
      {L"the first of two equal sections", L"[D0]\nName=Work\nCat=0\n[D1]\nName=Pics\nCat=1\n[D0]\nName=Late\nCat=2\n",
       L"Inbox:-1 Work:0 Pics:1 "},
      {L"numbered order, not file order", L"[D1]\nName=B\nCat=1\n[D0]\nName=A\nCat=0\n", L"Inbox:-1 A:0 B:1 "},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(Load(c.text)), c.drawers) << c.what;
  EXPECT_EQ(Load(L"[general]\nLastQuery=q\n").lastQuery, L"");
  // Equal sections follow the opposite rule to equal keys: the first section wins, while within a
  // section the last value does.
  EXPECT_EQ(Load(L"[General]\nLastQuery=a\n[General]\nLastQuery=b\n").lastQuery, L"a");
  EXPECT_EQ(Load(L"[D0]\n Name=Inbox\n").tabs[0].accent, 0xD47800u);  // the inserted Inbox
}

// Tens of thousands of sections: every number is still found, the first of equal names still wins.
TEST(DrawersIniFormat, ManySectionsAreWalkedToTheLastNumber) {
  std::wstring text = L"[General]\nLastQuery=first\n";
  // A search from the start for each number would compare about 20000 * 20000 / 2 = 200 million
  // names. No time is checked here, so that would show just as a slow test.
  const int count = 20000;
  // An empty name skips the drawer but does not end the walk, so the single named drawer at the
  // end must still be reached.
  for (int k = 0; k < count - 1; ++k) text += L"[D" + std::to_wstring(k) + L"]\nName=\n";
  text += L"[D" + std::to_wstring(count - 1) + L"]\nName=Last\nCat=7\n";
  text += L"[D" + std::to_wstring(count - 1) + L"]\nName=Shadow\nCat=6\n[General]\nLastQuery=second\n";
  DrawersIniData data = Load(text);
  EXPECT_EQ(Describe(data), L"Inbox:-1 Last:7 ");
  EXPECT_EQ(data.lastQuery, L"first");
}

TEST(DrawersIniFormat, AccentsDefaultByAcceptedDrawers) {
  // Defaults are handed out by position among the accepted drawers, not by section number. Junk is
  // dropped and uses none up, so Inbox from D1 gets the first colour and Documents from D2 the
  // second.
  DrawersIniData d = Load(L"[D0]\nName=Junk\n[D1]\nName=Inbox\n[D2]\nName=Documents\n[D3]\nName=I\nCat=1\nAccent=255\n");
  ASSERT_EQ(d.tabs.size(), 3u);
  EXPECT_EQ(d.tabs[0].accent, 0xD47800u);
  EXPECT_EQ(d.tabs[1].accent, 0x107C10u);
  EXPECT_EQ(d.tabs[2].accent, 255u);
}

// An accent is 32 bits, written signed or unsigned: -256 and 4294967040 both give 0xFFFFFF00.
// Beyond both ranges it is clamped as an int, so 4294967296 gives 0x7FFFFFFF.
TEST(DrawersIniFormat, AccentsSurviveTheirOwnRewrite) {
  struct Case {
    const wchar_t* text;
    uint32_t accent;
  } cases[] = {{L"255", 255u},           {L"-1", 0xFFFFFFFFu},         {L"4294967295", 0xFFFFFFFFu},
               {L"-256", 0xFFFFFF00u},   {L"4294967040", 0xFFFFFF00u}, {L"2147483648", 0x80000000u},
               {L" +12x", 12u},          {L"4294967296", 0x7FFFFFFFu}, {L"-99999999999", 0x80000000u}};
  for (const Case& c : cases) {
    DrawersIniData d = Load(std::wstring(L"[D0]\nName=Inbox\nAccent=") + c.text + L"\n");
    ASSERT_EQ(d.tabs.size(), 1u);
    EXPECT_EQ(d.tabs[0].accent, c.accent) << c.text;
    // What a save writes reads back the same.
    EXPECT_EQ(Load(FormatDrawersIni(d)).tabs[0].accent, c.accent) << c.text;
  }
}

// Judges a path by its text alone, so the test needs no real folders.
bool NotDeleted(const std::wstring& path) { return path.find(L"deleted") == std::wstring::npos; }

TEST(DrawersIniFormat, AppliesTheGeneralSection) {
  DrawersIniData d;
  d.lastFolder = L"kept";
  d.folderHistory = {L"old"};
  ApplyIniSections(ParseIniText(L"[General]\nLastFolder=\nLastQuery=\nDrawerRoot=C:\\deleted\n"
                                L"Hist0=C:\\deleted\nHist1=C:\\A\nHist2=\nHist3=C:\\B\n"
                                L"QH0=a\nQH1=b\nQH2=c\nQH3=d\nQH4=e\nQH5=f\nQH6=g\n[General]\nLastQuery=other\n"),
                   NotDeleted, d);
  EXPECT_EQ(d.lastFolder, L"kept");  // empty LastFolder is not taken
  EXPECT_EQ(d.lastQuery, L"");
  EXPECT_EQ(d.drawerRoot, L"");
  // The old list is replaced. Hist0 is unusable and passed over, but the empty Hist2 ends the
  // list, so C:\B is not reached.
  EXPECT_EQ(d.folderHistory, std::vector<std::wstring>{L"C:\\A"});
  // Seven queries are given and six kept: the cap holds when reading as well as when saving.
  EXPECT_EQ(d.queryHistory.size(), 6u);
  d = Load(L"[General]\nDrawerRoot=D:\\Drop\nLastFolder=C:\\x\n");
  EXPECT_EQ(d.drawerRoot, L"D:\\Drop");
  EXPECT_EQ(d.lastFolder, L"C:\\x");
}

TEST(DrawersIniFormat, HistoriesKeepTheFirstOfEntriesEqualIgnoringCase) {
  DrawersIniData d = Load(L"[General]\nHist0=C:\\big\nHist1=D:\\x\nHist2=c:\\BIG\nHist3=C:\\big\\sub\n"
                          L"QH0=Report\nQH1=notes\nQH2=REPORT\n");
  // The extra parentheses are needed because the macro would split its arguments at the commas
  // inside the braces.
  EXPECT_EQ(d.folderHistory, (std::vector<std::wstring>{L"C:\\big", L"D:\\x", L"C:\\big\\sub"}));
  EXPECT_EQ(d.queryHistory, (std::vector<std::wstring>{L"Report", L"notes"}));
  std::wstring saved = FormatDrawersIni(d);
  EXPECT_EQ(saved.find(L"BIG"), std::wstring::npos) << saved;
  // Three of four entries remain and are numbered anew from 0, so no gap is left that would end
  // the list at the next load.
  EXPECT_EQ(saved.find(L"Hist3="), std::wstring::npos) << saved;
}

// Leading blanks and a sign are accepted, reading stops at the first other character, no digits
// give 0, and values too large for an int are clamped.
TEST(DrawersIniFormat, WideToIntActsLikeTheCRuntime) {
  struct Case {
    const wchar_t* text;
    int value;
  } cases[] = {{L"12", 12},   {L"  -3x", -3},          {L"+7", 7},          {L"x1", 0},
               {L"", 0},      {L"99999999999", INT_MAX}, {L"-99999999999", INT_MIN}, {L"13924352", 13924352}};
  for (const Case& c : cases) EXPECT_EQ(WideToInt(c.text), c.value) << c.text;
}

}  // namespace
