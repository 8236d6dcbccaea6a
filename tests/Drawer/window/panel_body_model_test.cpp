/*
 * Checks the decisions behind the open drawer's body without a window: which filter chips are
 * shown and how wide they are, and what the count pill, the search placeholder and the empty-state
 * line say. Tabs are built in memory and go with a room in pixels through BuildChipBand, whose
 * runs, widths and kind are then compared. Text is measured by a stub of fixed character width, so
 * the expected widths can be worked out by hand. What an earlier paint left behind, such as the
 * media class, is passed in as input, so the cases do not depend on each other.
 */
#include "Drawer/window/panel_body_model.h"

#include <gtest/gtest.h>

#include "Drawer/core/drawer_split.h"
#include "common/ui_strings.h"

namespace {

// Every character is 7 px wide.
float Measure(const std::wstring& text) { return 7.0f * static_cast<float>(text.size()); }
std::wstring Same(const wchar_t* text) { return text; }
const std::wstring kNames[kCategoryCount] = {L"Docs", L"Images", L"Media", L"Archives",
                                             L"Programs", L"Shortcuts", L"Folders", L"Other"};
std::wstring Label(FacetKind kind, int32_t key) { return FacetLabelWith(kind, key, Same, kNames); }

PanelMetricsRecord Metrics96() { return ComputePanelMetrics(96); }

// Each pair is a file name and its size in bytes. The extension decides the chip in most bands,
// the size in the band of category 1.
DrawerTab TabOf(int category, const std::vector<std::pair<const wchar_t*, uint64_t>>& files) {
  DrawerTab tab;
  tab.category = category;
  for (const auto& f : files) tab.items.push_back(MakeDrawerItem(L"C:\\D\\", f.first, 0x20, f.second));
  return tab;
}

// The defaults stand for the All chip selected and no media class from an earlier paint. The tab
// is passed on by address, so a temporary one serves for this call only.
ChipBand Band(const DrawerTab& tab, float room, int32_t filter = 0, int32_t previousClass = -1) {
  ChipBandInput in;
  in.tab = &tab;
  in.room = room;
  in.quickFilter = filter;
  in.previousMediaClass = previousClass;
  return BuildChipBand(in, Metrics96(), Label, L"All", L"Other", Measure);
}

std::wstring Texts(const ChipBand& band) {
  std::wstring s;
  for (const ChipRun& r : band.runs) s += (s.empty() ? L"" : L"|") + r.text;
  return s;
}

TEST(ChipBand, InboxThatDoesNotFitCompressesToEqualChips) {
  DrawerTab tab = TabOf(-1, {{L"a.docx", 1}, {L"b.png", 1}, {L"c.mp3", 1}, {L"d.zip", 1}, {L"e.exe", 1},
                             {L"f.lnk", 1}, {L"g.xyz", 1}});
  ChipBand wide = Band(tab, 1000);
  EXPECT_EQ(Texts(wide), L"All|Docs|Images|Media|Archives|Programs|Shortcuts|Other");
  EXPECT_FALSE(wide.compressed);
  EXPECT_FLOAT_EQ(wide.widths[1], 7 * 4 + 16);
  // With their names the eight chips would need 48 characters at 7 px, 16 px of padding each and
  // seven gaps of 6 px: 336 + 128 + 42 = 506 px, far more than 150.
  ChipBand narrow = Band(tab, 150);
  EXPECT_EQ(Texts(narrow), Texts(wide));  // every chip with items is kept
  EXPECT_TRUE(narrow.compressed);
  ASSERT_EQ(narrow.widths.size(), 8u);
  for (float w : narrow.widths) EXPECT_FLOAT_EQ(w, narrow.widths[0]);
  EXPECT_LE(narrow.widths[0], 20);
  EXPECT_GE(narrow.widths[0], 8);
  EXPECT_LE(8 * narrow.widths[0] + 7 * narrow.gap, 150.0f + 0.01f);
  // The keys are category numbers without the All chip. 6, Folders, is absent because the tab
  // holds no folder.
  EXPECT_EQ(narrow.facetSet, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 7}));
}

TEST(ChipBand, SizeBandDropsLargeKeysThenGainsOther) {
  DrawerTab tab = TabOf(1, {{L"a.png", 100}, {L"b.png", 1u << 20}, {L"c.png", 5u << 20}, {L"d.png", 20u << 20},
                            {L"e.png", 90u << 20}});
  ChipBand wide = Band(tab, 1000);
  EXPECT_EQ(Texts(wide), L"All|<500K|0.5\u20132M|2\u201310M|10\u201350M|>50M");
  // Room for All and the three always-shown keys only.
  float room = (3 * 7 + 16) + 6 + (5 * 7 + 16) + 6 + (6 * 7 + 16) + 6 + (5 * 7 + 16) + 6 + (6 * 7 + 16) - 1;
  // The room is 278 px, one less than All and the first four keys take, so the fourth key is
  // dropped along with the fifth.
  ChipBand fitted = Band(tab, room);
  EXPECT_EQ(fitted.facetSet, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(Texts(fitted), L"All|<500K|0.5\u20132M|2\u201310M|Other");
  EXPECT_EQ(fitted.runs.back().code, OtherChipCode(7));
  // With room for all, no Other chip; an empty band of a kind-7 drawer still shows its fixed keys.
  EXPECT_EQ(Band(TabOf(1, {}), 1000).runs.size(), 4u);
}

TEST(ChipBand, DocumentTypesDecideTheKind) {
  DrawerTab five = TabOf(0, {{L"a.pdf", 1}, {L"b.docx", 1}, {L"c.xlsx", 1}, {L"d.pptx", 1}, {L"e.txt", 1}});
  ChipBand types = Band(five, 1000);
  EXPECT_EQ(types.kind, 3);
  // The chips keep a fixed order, not that of the files, where the PDF comes first.
  EXPECT_EQ(Texts(types), L"All|DOCX|XLSX|PPTX|PDF|TXT");
  // One .cpp file is enough to turn the whole band from single types to broader groups, in which
  // DOCX, XLSX and PPTX share the Office/WPS chip.
  five.items.push_back(MakeDrawerItem(L"C:\\D\\", L"f.cpp", 0x20, 1));
  ChipBand kinds = Band(five, 1000);
  EXPECT_EQ(kinds.kind, 2);
  EXPECT_EQ(Texts(kinds), L"All|Office/WPS|PDF|代码|其他");
}

TEST(ChipBand, NamesThatDoNotFitBesideTheBoxTakeARowOfTheirOwn) {
  DrawerTab docs = TabOf(0, {{L"a.pdf", 1}, {L"b.docx", 1}, {L"c.xlsx", 1}, {L"d.pptx", 1}, {L"e.txt", 1}, {L"f.cpp", 1}});
  auto band = [&](const DrawerTab& tab, float room, float beside) {
    ChipBandInput in;
    in.tab = &tab;
    in.room = room;
    in.besideRoom = beside;
    return BuildChipBand(in, Metrics96(), Label, L"All", L"Other", Measure);
  };
  // All|Office/WPS|PDF|代码|其他: 5 chips of 3, 10, 3, 2 and 2 characters, 16 px each more, 6 px apart.
  const float whole = 20 * 7 + 5 * 16 + 4 * 6;
  // The names take 140 + 80 + 24 = 244 px. Exactly that much beside the box still fits; one pixel
  // less moves the band to its own row, where 298 px hold it uncut.
  ChipBand beside = band(docs, 298, whole);
  EXPECT_FALSE(beside.ownRow);
  EXPECT_FALSE(beside.compressed);
  ChipBand below = band(docs, 298, whole - 1);
  EXPECT_TRUE(below.ownRow);
  EXPECT_FALSE(below.compressed);
  EXPECT_FLOAT_EQ(below.widths[1], 10 * 7 + 16);
  // A row too short for the names cuts the widest first, each keeping its first character and "…".
  ChipBand cut = band(docs, 200, 0);
  EXPECT_TRUE(cut.ownRow);
  EXPECT_TRUE(cut.compressed);
  float sum = 0;
  for (size_t i = 0; i < cut.widths.size(); ++i) {
    sum += cut.widths[i] + (i ? cut.gap : 0);
    // The floor is 18 px, or the chip's full width where that is smaller.
    EXPECT_GE(cut.widths[i], std::min(Measure(cut.runs[i].text) + 16, 2 * 7.0f + 4));
  }
  EXPECT_LE(sum, 200.01f);
  // The gaps and the other four chips leave 200 - 24 - 134 = 42 px. That is still wider than the
  // next widest chip, 37 px, so no second chip has to shrink.
  EXPECT_NEAR(cut.widths[1], 200 - 4 * 6 - (37 + 37 + 30 + 30), 0.01);  // only Office/WPS is cut
  EXPECT_FLOAT_EQ(cut.widths[3], 2 * 7 + 16);
  // The Inbox stays beside the box, as glyphs when its names do not fit there.
  DrawerTab inbox = TabOf(-1, {{L"a.docx", 1}, {L"b.png", 1}, {L"c.mp3", 1}, {L"d.zip", 1}});
  // The five names would take 286 px and so fit a row of 298, yet the Inbox does not move there:
  // it shrinks to fit the 100 px beside the box.
  ChipBand glyphs = band(inbox, 298, 100);
  EXPECT_FALSE(glyphs.ownRow);
  EXPECT_TRUE(glyphs.compressed);
  EXPECT_LE(glyphs.widths[0], 20);
}

TEST(ChipBand, MediaFormatsFollowTheSelectedClass) {
  DrawerTab tab = TabOf(2, {{L"a.mp3", 1}, {L"b.flac", 1}, {L"c.mp4", 1}, {L"d.mkv", 1}});
  EXPECT_EQ(Texts(Band(tab, 1000)), L"All|音频|视频");
  ChipBand video = Band(tab, 1000, FacetCode(4, 1));
  EXPECT_EQ(Texts(video), L"All|音频|视频|MP4|MKV");
  EXPECT_EQ(video.mediaClass, 1);
  // A format chip that does not fit leaves an Other chip for the class.
  ChipBand tight = Band(tab, (3 * 7 + 16) + 6 + (2 * 7 + 16) + 6 + (2 * 7 + 16) + 6 + (3 * 7 + 16) + 5,
                        FacetCode(4, 8));
  // All, the two classes and MP4 end at 152 of the 157 px, so MKV is left out and Other stands in
  // for it. The selected code is a format's, and class 1 is found from it.
  EXPECT_EQ(Texts(tight), L"All|音频|视频|MP4|Other");
  EXPECT_EQ(tight.mediaClass, 1);
  // The Other chip selected keeps the class of the last paint.
  ChipBand other = Band(tab, 1000, OtherChipCode(4), 0);
  // Both formats fit here, but Other is still shown because it is the selected chip. Its code
  // names no class, so class 0 comes from the previous paint.
  EXPECT_EQ(Texts(other), L"All|音频|视频|MP3|FLAC|Other");
  EXPECT_EQ(other.mediaClass, 0);
}

TEST(ChipBand, LabelsOutOfRangeAreOther) {
  EXPECT_EQ(Label(5, 4), L"其他");
  EXPECT_EQ(Label(2, 9), L"其他");
  EXPECT_EQ(Label(1, 8), L"其他");
  EXPECT_EQ(Label(3, 0), L"DOC");
  EXPECT_EQ(Label(7, 4), L">50M");
  EXPECT_EQ(Label(6, 1), L"安装包");
  EXPECT_EQ(Band(TabOf(5, {{L"a.lnk", 1}}), 1000).kind, 0);
}

TEST(CountPill, Texts) {
  // The inputs are filled by position, so a field added or moved in CountPillInput shifts the
  // meaning of these rows.
  struct Case {
    CountPillInput in;
    const wchar_t* text;
  } cases[] = {
      {{false, 3, 12, true}, L"3/12"},
      {{false, 3, 12, false}, L"12"},
      {{true, 0, 0, false, 300, false, true, 5000}, L"300+"},
      {{true, 0, 0, false, 300, false, true, 300}, L"300"},
      {{true, 0, 0, false, 300, false, false, 5000}, L"300"},
      {{true, 0, 0, false, 10, 3, false, 0}, L"7"},  // This PC: a header and two rules among the rows
  };
  for (const Case& c : cases) {
    CountPill pill = BuildCountPill(c.in, Metrics96(), Measure);
    EXPECT_EQ(pill.text, c.text);
    // The pill never gets narrower than 26 px: "7" would need 7 + 14 = 21 and is widened, while
    // "300+" takes 28 + 14 = 42.
    EXPECT_FLOAT_EQ(pill.width, std::max(26.0f, Measure(pill.text) + 14));
  }
  EXPECT_FLOAT_EQ(BuildCountPill({false, 0, 1234, false}, ComputePanelMetrics(192), Measure).width, 4 * 7 + 28);
}

TEST(Placeholder, ModeRunningProgressAndFailures) {
  struct Case {
    PlaceholderInput in;
    const wchar_t* text;
  } cases[] = {
      {{0}, L"快筛…"},
      {{0, true, 5, true, 1, 2, 3}, L"快筛…"},
      {{1, false}, L"全盘搜索…"},
      {{1, true, 0}, L"正在准备全盘索引…"},
      {{1, true, 40}, L"正在更新全盘索引…"},
      {{2, false, 0, true, 3, 10, 2}, L"正在解析文档… 3/10"},
      {{2, false, 0, false, 10, 10, 3}, L"内容搜索… 跳过 3 个不支持的文档"},
      {{2, false, 0, false, 10, 10, 0}, L"内容搜索…"},
  };
  // The first number is the mode. Mode 0 ignores the rest; in mode 1 a progress of 0 reads as
  // preparing and 40 as updating; in mode 2 running parsing, 3/10, comes before the count of
  // skipped documents.
  for (const Case& c : cases) EXPECT_EQ(SearchPlaceholderText(c.in, Same), c.text);
  // Every placeholder passes through the string table: English shows no Chinese text.
  auto english = [](const wchar_t* t) -> std::wstring { return LocalizeForLanguage(t, 0x0409); };
  EXPECT_EQ(SearchPlaceholderText({2}, english), L"Content search…");
  EXPECT_EQ(SearchPlaceholderText({0}, english), L"Quick filter…");
}

TEST(EmptyState, Texts) {
  struct Case {
    EmptyStateInput in;
    const wchar_t* text;
  } cases[] = {
      {{false, true, false}, L"拖入文件到这里"},
      {{false, true, true}, L"这个标签下暂无条目"},
      {{false, false, true}, L"没有匹配的条目"},
      {{true, true}, L"这个文件夹是空的"},
      {{true, false}, L"没有匹配的条目"},
      {{true, false, false, true, false, 4, 9}, L"正在解析正文 4 / 9 · 已解析部分可搜正文"},
      {{true, false, false, true, true, 9, 9}, L"没有匹配的条目"},
      {{true, true, false, false, true, 0, 0, true}, L""},  // a full-disk search with nothing typed
      {{true, true, false, true, true, 9, 9, true}, L""},
      {{true, true, false, true, false, 4, 9, true}, L"正在解析正文 4 / 9 · 已解析部分可搜正文"},
      {{true, false, false, false, true, 0, 0, true}, L"没有匹配的条目"},
      // A refused "re:" word says so in every mode, even while documents are parsed.
      {{false, false, false, false, true, 0, 0, false, true}, L"re: 模式过长，无法搜索"},
      {{true, false, false, true, false, 4, 9, true, true}, L"re: 模式过长，无法搜索"},
  };
  // The cases fix an order: a refused pattern comes first, then unfinished parsing, even with
  // nothing typed, then the blank line of a search without a query. The remaining texts apply only
  // after these.
  for (const Case& c : cases) EXPECT_EQ(EmptyStateText(c.in, Same), c.text);
  EmptyStateInput refused;
  refused.queryEmpty = false;
  refused.patternTooLarge = true;
  EXPECT_EQ(EmptyStateText(refused, [](const wchar_t* t) -> std::wstring { return LocalizeForLanguage(t, 0x0409); }),
            L"re: pattern too long to search");
}

}  // namespace
