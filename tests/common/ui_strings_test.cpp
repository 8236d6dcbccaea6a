#include "common/ui_strings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

const uint16_t kEnglishUs = 0x0409, kGerman = 0x0407, kChineseSimplified = 0x0804, kChineseTaiwan = 0x0404,
               kChineseSingapore = 0x1004;

// First in the file, so that these threads are the table's first users.
TEST(UiStrings, ConcurrentFirstUseBuildsOnceAndAnswersAll) {
  std::atomic<int> english{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      if (std::wstring(LocalizeForLanguage(L"卸载", kEnglishUs)) == L"Uninstall") ++english;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(english.load(), 8);
}

TEST(UiStrings, TableHasEveryRowOnce) { EXPECT_EQ(UiStringCount(), 118); }

TEST(UiStrings, EnglishForKeysUnderNonChineseLanguages) {
  struct Case {
    const wchar_t* key;
    const wchar_t* english;
  } cases[] = {
      {L"文档", L"Documents"},
      {L"开机自动启动", L"Start with Windows"},
      {L"开机自启", L"Start with Windows"},
      {L" 个 · 跳过 ", L" items - skipped "},
      {L"\n已解析 ", L"\nParsed "},
      {L"安装更新 %ls", L"Install Update %ls"},
      {L"%s\\%ls-诊断-%04u%02u%02u-%02u%02u.zip", L"%s\\%ls-Diag-%04u%02u%02u-%02u%02u.zip"},
      {L"%ls\u3000·\u3000版本 %ls\u3000·\u3000%ls", L"%ls · Version %ls · %ls"},
      {L"此文件无预览", L"No preview available"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(LocalizeForLanguage(c.key, kEnglishUs), c.english);
    EXPECT_STREQ(LocalizeForLanguage(c.key, kGerman), c.english);
  }
}

TEST(UiStrings, ChineseOfAnyRegionGetsTheArgumentItself) {
  const wchar_t* key = L"文档";
  for (uint16_t lang : {kChineseSimplified, kChineseTaiwan, kChineseSingapore}) {
    EXPECT_EQ(LocalizeForLanguage(key, lang), key);
  }
}

TEST(UiStrings, NonKeysComeBackUnchanged) {
  const wchar_t* near[] = {
      L"文档 ",                                   // trailing space
      L"安装位置:",                               // ASCII colon instead of the full-width one
      L"%ls · 版本 %ls · %ls",                    // ordinary spaces in the version line
      L"start pid=1",                            // a log text
  };
  for (const wchar_t* text : near) EXPECT_EQ(LocalizeForLanguage(text, kEnglishUs), text);
}

TEST(UiStrings, HitIsTheSameTextWhateverTheArgumentsAddress) {
  std::wstring a = L"全部", b = L"全部";
  EXPECT_EQ(LocalizeForLanguage(a.c_str(), kEnglishUs), LocalizeForLanguage(b.c_str(), kEnglishUs));
}

TEST(UiStrings, FormatsKeepTheirConversionsInOrder) {
  // Callers localize a format before formatting it, so the conversions must agree row by row.
  auto conversions = [](const std::wstring& s) {
    std::wstring out;
    for (size_t i = 0; i + 1 < s.size(); ++i) {
      if (s[i] != L'%') continue;
      size_t j = i + 1;
      while (j < s.size() && !iswalpha(s[j])) ++j;
      while (j < s.size() && (s[j] == L'l' || s[j] == L'h')) ++j;
      if (j < s.size()) out += s.substr(i, j - i + 1) + L";";
      i = j;
    }
    return out;
  };
  const wchar_t* formats[] = {L"安装更新 %ls", L"已是最新版本（Kestu %ls）。", L"内容搜索… 跳过 %d 个不支持的文档",
                              L"正在解析文档… %d/%d", L"发现新版本 %ls，要现在下载并安装吗？", L"切换 %ls 次"};
  for (const wchar_t* f : formats) EXPECT_EQ(conversions(f), conversions(LocalizeForLanguage(f, kEnglishUs))) << f;
}

}  // namespace
