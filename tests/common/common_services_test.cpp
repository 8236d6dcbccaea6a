// Plain text rules of the common services: compact counts, digests, the manifest, the probe rules, the
// usage paragraph, command-line quoting and the diagnostics script.
#include <gtest/gtest.h>

#include <string>

#include "common/command_line_quote.h"
#include "common/compact_count.h"
#include "common/diagnostics_script.h"
#include "common/hex_digest.h"
#include "common/hub_text.h"
#include "common/long_path.h"
#include "common/update_manifest.h"

namespace {

TEST(CompactCount, Table) {
  struct Case {
    uint64_t n;
    bool chinese;
    const wchar_t* text;
  };
  const Case cases[] = {
      {0, false, L"0"},           {999, false, L"999"},           {1000, false, L"1k"},
      {1099, false, L"1k"},       {1100, false, L"1.1k"},         {12345, false, L"12.3k"},
      {999999, false, L"999.9k"}, {1234567, false, L"1.2M"},      {1234567890, false, L"1.2B"},
      {9999, true, L"9,999"},     {10000, true, L"1\u4E07"},      {12345, true, L"1.2\u4E07"},
      {99999999, true, L"9999.9\u4E07"}, {123456789, true, L"1.2\u4EBF"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatCompactCount(c.n, c.chinese), c.text) << c.n;
  EXPECT_EQ(FormatGroupedCount(1000), L"1,000");
  EXPECT_EQ(FormatGroupedCount(1234567), L"1,234,567");
  EXPECT_EQ(FormatGroupedCount(18446744073709551615ull), L"18,446,744,073,709,551,615");
  EXPECT_EQ(FormatScaledCount(5, 1000), L"0");
}

TEST(HexDigest, FormatsUpperCaseHighNibbleFirstAndNormalises) {
  uint8_t digest[32];
  for (int i = 0; i < 32; ++i) digest[i] = static_cast<uint8_t>(i * 8 + 1);
  std::wstring hex = FormatDigestHex(digest);
  ASSERT_EQ(hex.size(), 64u);
  EXPECT_EQ(hex.substr(0, 8), L"01091119");
  EXPECT_EQ(hex.substr(56), L"E1E9F1F9");
  EXPECT_EQ(NormalizeHexDigest(L" ab:CD-ef 09 xyz"), L"ABCDEF09");
  EXPECT_EQ(NormalizeHexDigest(L"\uFF21\uFF22"), L"");  // full-width letters are not digits
}

TEST(UpdateManifest, ParsesLinesExactly) {
  UpdateManifest m = ParseUpdateManifest(
      "version=2.0\r\nurl=https://h/x.exe\n=skipped\nno equals\nsha256=aa=bb\nversion =blank\nnotes=\xE4\xB8\xAD\n"
      "url=https://h/y.exe");
  EXPECT_EQ(m.Get(L"version"), L"2.0");
  EXPECT_EQ(m.Get(L"url"), L"https://h/y.exe");  // a later key replaces the earlier value
  EXPECT_EQ(m.Get(L"sha256"), L"aa=bb");
  EXPECT_EQ(m.Get(L"version "), L"blank");
  EXPECT_EQ(m.Get(L"notes"), L"\u4E2D");
  EXPECT_EQ(m.Get(L""), L"");
  ASSERT_EQ(m.entries.size(), 5u);
  EXPECT_EQ(m.entries[1].first, L"url");
}

TEST(UpdateManifest, ManyDistinctKeysKeepTheirOrderAndLaterValues) {
  // 50,000 keys of their own, then the first again: each line costs one look-up, not a pass over
  // the keys before it.
  std::string body;
  for (int i = 0; i < 50000; ++i) body += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  body += "k0=again\nversion=3";
  UpdateManifest m = ParseUpdateManifest(body);
  ASSERT_EQ(m.entries.size(), 50001u);
  EXPECT_EQ(m.entries[0].second, L"again");
  EXPECT_EQ(m.entries[49999].first, L"k49999");
  EXPECT_EQ(m.Get(L"version"), L"3");
}

TEST(UpdateManifest, ProbeRules) {
  const uint64_t day = 864000000000ull, minute = 600000000ull, base = 133000000000000000ull;
  EXPECT_TRUE(UpdateCheckStillFresh(base, base + day - minute));  // 23:59 later
  EXPECT_FALSE(UpdateCheckStillFresh(base, base + day));          // 24:00 later
  EXPECT_TRUE(UpdateCheckStillFresh(base, base));
  EXPECT_FALSE(UpdateCheckStillFresh(base, base - 1));  // a stored time in the future
  EXPECT_FALSE(UpdateCheckStillFresh(0, base));

  EXPECT_TRUE(UpdateAddressAllowed(true, false, L"updates.example"));
  EXPECT_TRUE(UpdateAddressAllowed(false, true, L"127.0.0.1"));
  EXPECT_TRUE(UpdateAddressAllowed(false, true, L"localhost"));
  EXPECT_FALSE(UpdateAddressAllowed(false, true, L"updates.example"));
  EXPECT_FALSE(UpdateAddressAllowed(false, false, L"127.0.0.1"));  // neither scheme

  EXPECT_FALSE(UpdateDigestDiffers(L"", L"AB"));        // no digest: never an update
  EXPECT_FALSE(UpdateDigestDiffers(L"ab cd", L"ABCD"));  // same digest in another case
  EXPECT_TRUE(UpdateDigestDiffers(L"abce", L"ABCD"));
  EXPECT_TRUE(UpdateDigestDiffers(L"abcd", L""));  // not installed by the installer
  std::wstring full(64, L'a'), computed(64, L'A');
  EXPECT_TRUE(DownloadDigestMatches(full, computed));
  EXPECT_FALSE(DownloadDigestMatches(full.substr(1), computed.substr(1)));  // 63 digits never match
  EXPECT_FALSE(DownloadDigestMatches(full, std::wstring(63, L'A') + L"B"));
}

TEST(UpdateManifest, RedirectRules) {
  struct Case {
    bool fromHttps;
    const wchar_t* fromHost;
    bool toHttps, toHttp;
    const wchar_t* toHost;
    bool allowed;
  };
  const Case cases[] = {
      {true, L"updates.example", true, false, L"updates.example", true},
      {true, L"updates.example", true, false, L"Updates.EXAMPLE", true},  // host letters in either case
      {false, L"127.0.0.1", false, true, L"127.0.0.1", true},
      {false, L"updates.example", true, false, L"updates.example", true},  // upgraded to HTTPS
      {true, L"updates.example", false, true, L"updates.example", false},  // HTTPS dropped
      {true, L"updates.example", true, false, L"mirror.example", false},   // another host
      {false, L"127.0.0.1", false, true, L"localhost", false},             // another name, even loopback
      {false, L"127.0.0.1", false, true, L"127.0.0.1.evil.example", false},
      {false, L"localhost", false, false, L"localhost", false},  // neither scheme
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpdateRedirectAllowed(c.fromHttps, c.fromHost, c.toHttps, c.toHttp, c.toHost), c.allowed)
        << c.fromHost << " -> " << c.toHost;
  }

  const wchar_t* from = L"http://127.0.0.1:8000/update/dir/manifest.txt?x=/y";
  EXPECT_EQ(ResolveRedirectAddress(from, L"https://other.example/a"), L"https://other.example/a");
  EXPECT_EQ(ResolveRedirectAddress(from, L"//other.example/a"), L"http://other.example/a");
  EXPECT_EQ(ResolveRedirectAddress(from, L"/files/m.txt"), L"http://127.0.0.1:8000/files/m.txt");
  EXPECT_EQ(ResolveRedirectAddress(from, L"next.txt"), L"http://127.0.0.1:8000/update/dir/next.txt");
  EXPECT_EQ(ResolveRedirectAddress(from, L"next?to=http://other.example/"),
            L"http://127.0.0.1:8000/update/dir/next?to=http://other.example/");
  EXPECT_EQ(ResolveRedirectAddress(L"https://h.example", L"a.txt"), L"https://h.example/a.txt");
}

TEST(LongPath, FormsOfAbsolutePaths) {
  struct Case {
    const wchar_t* path;
    const wchar_t* form;
  };
  const Case cases[] = {
      {L"C:\\Users\\u\\setup.exe", L"\\\\?\\C:\\Users\\u\\setup.exe"},
      {L"d:/deep/setup.exe", L"\\\\?\\d:\\deep\\setup.exe"},
      {L"\\\\server\\share\\setup.exe", L"\\\\?\\UNC\\server\\share\\setup.exe"},
      {L"\\\\?\\C:\\x", L"\\\\?\\C:\\x"},         // already long
      {L"\\\\.\\pipe\\x", L"\\\\.\\pipe\\x"},     // device path
      {L"setup.exe", L"setup.exe"},               // relative
      {L"C:setup.exe", L"C:setup.exe"},           // relative to the drive's folder
      {L"C:\\a\\..\\setup.exe", L"C:\\a\\..\\setup.exe"},  // the long form would not resolve ".."
      {L"C:\\a\\.\\setup.exe", L"C:\\a\\.\\setup.exe"},
      {L"C:\\a..\\setup.exe", L"\\\\?\\C:\\a..\\setup.exe"},
      {L"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(LongPathForm(c.path), c.form) << c.path;
  // Names that end in a dot or a blank are reached by the long form; every other path stays as it is.
  const std::pair<const wchar_t*, bool> exact[] = {
      {L"C:\\Users\\u\\Desktop\\trailing dot.txt.", true},
      {L"C:\\Users\\u\\Desktop\\blank.txt ", true},
      {L"C:\\odd folder.\\a.txt", true},
      {L"\\\\server\\share\\x.", true},
      {L"C:\\Users\\u\\Desktop\\plain.txt", false},
      {L"C:\\Users\\u\\Desktop\\", false},
      {L"C:\\a\\..\\b.txt", false},  // ".." is no name
      {L"C:\\a\\.", false},
      {L"x.", false},  // relative: no long form
      {L"", false},
  };
  for (const auto& [path, longForm] : exact) {
    EXPECT_EQ(ExactPathForm(path), longForm ? LongPathForm(path) : std::wstring(path)) << path;
  }
  EXPECT_EQ(ExactPathForm(L"C:\\u\\x."), L"\\\\?\\C:\\u\\x.");
  EXPECT_EQ(ExactPathForm(L"\\\\?\\C:\\x."), L"\\\\?\\C:\\x.");  // already long
}

// File-system calls take the long form where the usual one would not reach: from 248 units on (the
// most a new folder may have), and for names ending in a dot or a blank.
TEST(LongPath, FileCallFormPastTheUsualLimit) {
  auto pathOf = [](size_t length) {
    std::wstring path = L"C:\\";
    while (path.size() < length) path += path.size() % 40 == 39 ? L'\\' : L'd';
    return path;
  };
  const std::pair<size_t, bool> cases[] = {{3, false}, {100, false}, {247, false}, {248, true}, {259, true},
                                           {260, true}, {1000, true}, {32000, true}};
  for (const auto& [length, longForm] : cases) {
    std::wstring path = pathOf(length);
    ASSERT_EQ(path.size(), length);
    EXPECT_EQ(FileCallPathForm(path), longForm ? L"\\\\?\\" + path : path) << length;
    std::wstring held;
    EXPECT_EQ(std::wstring(FileCallPath(path.c_str(), held)), FileCallPathForm(path)) << length;
  }
  EXPECT_EQ(FileCallPathForm(L"C:\\u\\x."), L"\\\\?\\C:\\u\\x.");
  std::wstring relative(300, L'r');
  EXPECT_EQ(FileCallPathForm(relative), relative);  // no long form for a relative path
  std::wstring share = L"\\\\srv\\share\\" + std::wstring(260, L's');
  EXPECT_EQ(FileCallPathForm(share), L"\\\\?\\UNC\\srv\\share\\" + std::wstring(260, L's'));
}

TEST(UsageStats, ParagraphPerToolAndLanguage) {
  uint64_t counts[7] = {12345, 7, 3, 9, 1100, 2, 1000000};
  EXPECT_EQ(UsageStatsTextFor(true, counts, 0x0804),
            L"切换 1.2万 次 \u00B7 同应用折叠 100万 次 \u00B7 忙时同屏窗口峰值 9 个");
  EXPECT_EQ(UsageStatsTextFor(true, counts, 0x0409), L"12.3k switches \u00B7 1M same-app folds \u00B7 busy: peak 9 windows");
  EXPECT_EQ(UsageStatsTextFor(false, counts, 0x0409),
            L"7 files previewed \u00B7 1.1k opened \u00B7 3 searches \u00B7 2 drawer switches");
  EXPECT_EQ(ReplaceFirstPlaceholder(L"a %ls b %ls", L"%ls", L"X"), L"a X b %ls");
}

TEST(CommandLineQuote, Table) {
  struct Case {
    const wchar_t* in;
    const wchar_t* out;
  };
  const Case cases[] = {
      {L"", L"\"\""},
      {L"plain", L"\"plain\""},
      {L"C:\\Program Files\\x", L"\"C:\\Program Files\\x\""},
      {L"ends\\", L"\"ends\\\\\""},
      {L"a\"b", L"\"a\\\"b\""},
      {L"a\\\"b", L"\"a\\\\\\\"b\""},
      {L"tail\\\\", L"\"tail\\\\\\\\\""},
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteCommandLineArgument(c.in), c.out) << c.in;
}

TEST(DiagnosticsScript, QuotesEveryCharacterThatEndsALiteral) {
  EXPECT_EQ(PowerShellLiteral(L"it's"), L"'it''s'");
  EXPECT_EQ(PowerShellLiteral(L"a\u2018b\u2019c\u201Ad\u201Be"), L"'a\u2018\u2018b\u2019\u2019c\u201A\u201Ad\u201B\u201Be'");
  EXPECT_EQ(PowerShellLiteral(L"$env:x `n \u201C"), L"'$env:x `n \u201C'");  // nothing else is special

  std::wstring line = BuildDiagnosticsCommandLine(L"C:\\Tools\\Bob\u2019s", L"C:\\L\\Orvella\\crashes", L"C:\\D\\z.zip");
  EXPECT_EQ(line.rfind(L"-NoProfile -Command \"", 0), 0u) << line;
  EXPECT_NE(line.find(L"Get-ChildItem -LiteralPath 'C:\\Tools\\Bob\u2019\u2019s' -Filter *.log"), std::wstring::npos);
  EXPECT_NE(line.find(L"Test-Path -LiteralPath 'C:\\L\\Orvella\\crashes'"), std::wstring::npos);
  EXPECT_NE(line.find(L"-DestinationPath 'C:\\D\\z.zip' -Force"), std::wstring::npos);
  EXPECT_EQ(line.back(), L'"');

  // A command line that would not fit its buffer is refused, not cut.
  std::wstring longFolder = L"C:\\" + std::wstring(600, L'x');
  EXPECT_TRUE(BuildDiagnosticsCommandLine(longFolder, longFolder, L"C:\\z.zip").empty());
  std::wstring justFits = BuildDiagnosticsCommandLine(L"C:\\a", L"C:\\b", L"C:\\z.zip");
  EXPECT_LT(justFits.size(), kDiagnosticsCommandLineUnits);
}

}  // namespace
