// Settings read from the real registry under Wine: the bar's clamps and defaults, the common helpers,
// the hub log rotation and the start-up entry.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/hub.h"
#include "common/settings_registry.h"
#include "tabsbar/bar_config.h"
#include "tabsbar/bar_metrics.h"
#include "tabsbar/bar_state.h"
#include "tests/support/test_registry.h"
#include "tests/support/win_process.h"

using namespace testsupport;

namespace {

// Checks how stored registry values become the global Bar and Hub state, and how the two logs
// behave on disk. Most tests write values, call LoadBarConfig and compare Bar with the expected
// result, in places also with ReadTabsBarSettings, which must agree. The fixture deletes the key
// tree before and after each test and resets Bar, but it does not touch Hub, so Hub's state
// carries over between tests in one process. The log tests use real files in the executable's
// folder and delete them themselves.
class BarSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeleteKeyTree();
    // Needed as well as the empty key: a load keeps the value in force when it finds none to use,
    // so an earlier test's values would otherwise show through.
    Bar = BarSettings();
  }
  void TearDown() override { DeleteKeyTree(); }
};

TEST_F(BarSettingsTest, DefaultsWithoutAnyValue) {
  LoadBarConfig();
  EXPECT_EQ(Bar.tabHeight, 32);
  EXPECT_EQ(Bar.revealEdge, 3);
  EXPECT_EQ(Bar.barPos, 0);
  EXPECT_EQ(Bar.autoHide, 1);
  EXPECT_EQ(Bar.barColor, 0xF8EBDFu);
  EXPECT_EQ(Bar.tabHeightPx, 32);
  EXPECT_EQ(Bar.closeZonePx, 18);
  TabsBarSettings s = ReadTabsBarSettings();
  EXPECT_FALSE(s.bottom);
  EXPECT_TRUE(s.autoHide);
  EXPECT_EQ(s.tabHeight, 32);
}

TEST_F(BarSettingsTest, ClampsAgreeBetweenBarAndSettingsPage) {
  struct Case {
    DWORD stored;
    // 0xFFFFFFFF must give the upper limit 64: read as a signed -1 it would end at the lower limit
    // 20.
    int want;
  } cases[] = {{10, 20}, {100, 64}, {0xFFFFFFFF, 64}, {45, 45}};
  for (const Case& c : cases) {
    WriteSettingDword(L"TabH", c.stored);
    // Back to the default first, so that the result comes from this pass's stored value and not
    // from the pass before.
    Bar = BarSettings();
    LoadBarConfig();
    EXPECT_EQ(Bar.tabHeight, c.want) << c.stored;
    EXPECT_EQ(ReadTabsBarSettings().tabHeight, c.want);
  }
  WriteSettingDword(L"RevealEdge", 0);
  // A minimum above the maximum is kept as stored: loading neither swaps the two nor raises one to
  // the other.
  WriteSettingDword(L"MinTab", 300);
  WriteSettingDword(L"MaxTab", 200);
  LoadBarConfig();
  EXPECT_EQ(Bar.revealEdge, 1);
  EXPECT_EQ(Bar.minTab, 300);  // not clamped
  EXPECT_EQ(Bar.maxTab, 200);
  WriteSettingDword(L"RevealEdge", 50);
  LoadBarConfig();
  EXPECT_EQ(Bar.revealEdge, 12);
}

// Sizes far out of range load as the nearest value that keeps labels, buttons and auto-hide working.
TEST_F(BarSettingsTest, ExtremeSizesLoadClamped) {
  struct Case {
    DWORD stored;
    // One expected width serves both MaxTab and MinTab. Stored 0 and 12 both rise to 80 there,
    // while Pad and HotGrow accept them unchanged; values from 2^31 up count as large, not as
    // negative.
    int tab, pad, grow;
  } cases[] = {{0x7FFFFFFF, 640, 64, 64}, {0x80000000, 640, 64, 64}, {0xFFFFFFFF, 640, 64, 64}, {0, 80, 0, 0},
               {12, 80, 12, 12}};
  for (const Case& c : cases) {
    for (const wchar_t* name : {L"MaxTab", L"MinTab", L"Pad", L"HotGrow"}) WriteSettingDword(name, c.stored);
    Bar = BarSettings();
    // Set after the reset, which would overwrite it, and before the load, which derives the pixel
    // sizes from it.
    Bar.scale = 1.5f;
    LoadBarConfig();
    EXPECT_EQ(Bar.maxTab, c.tab) << c.stored;
    EXPECT_EQ(Bar.minTab, c.tab) << c.stored;
    EXPECT_EQ(Bar.pad, c.pad) << c.stored;
    EXPECT_EQ(Bar.hotGrow, c.grow) << c.stored;
    // The pixel size must follow from the clamped width; scaling the stored number would bring the
    // extreme value back.
    EXPECT_EQ(Bar.minTabPx, ScaleSp(c.tab, 1.5f)) << c.stored;
    EXPECT_EQ(Bar.padPx, ScaleSp(c.pad, 1.5f)) << c.stored;
  }
}

TEST_F(BarSettingsTest, WrongTypeIsIgnoredAndValueInForceStays) {
  SetString(L"BarPos", L"1");
  SetString(L"TabH", L"40");
  Bar.tabHeight = 50;  // the value in force, as at a reload
  LoadBarConfig();
  EXPECT_EQ(Bar.barPos, 0);
  EXPECT_EQ(Bar.tabHeight, 50);
  EXPECT_FALSE(ReadTabsBarSettings().bottom);
  // Replaces the string with a DWORD, so the value now counts. Bar keeps the raw 5, while the
  // settings page's reader reduces it to a flag that is true here.
  WriteSettingDword(L"BarPos", 5);
  LoadBarConfig();
  EXPECT_EQ(Bar.barPos, 5);
  EXPECT_TRUE(ReadTabsBarSettings().bottom);
}

TEST_F(BarSettingsTest, BarColorLowBitsAndThemes) {
  LoadBarConfig();
  EXPECT_EQ(Bar.barColor, 0xF8EBDFu);
  // The top byte is dropped on loading: 0xFF123456 becomes 0x123456. This dark colour also
  // switches the text to a light one.
  WriteSettingDword(L"BarColor", 0xFF123456);
  LoadBarConfig();
  EXPECT_EQ(Bar.barColor, 0x123456u);
  EXPECT_EQ(Bar.textColor, 0xF5F5F5u);  // dark
  WriteSettingDword(L"BarColor", 0);    // 0 keeps the colour in force
  LoadBarConfig();
  EXPECT_EQ(Bar.barColor, 0x123456u);
}

TEST_F(BarSettingsTest, StringReaders) {
  // A missing value and a stored empty string read the same, so a caller cannot tell them apart.
  EXPECT_EQ(ReadSettingString(L"UpdateUrl"), L"");
  SetString(L"UpdateUrl", L"http://a/b");
  EXPECT_EQ(ReadSettingString(L"UpdateUrl"), L"http://a/b");
  SetString(L"UpdateUrl", L"");
  EXPECT_EQ(ReadSettingString(L"UpdateUrl"), L"");
  // The empty result shows that the type is refused: returning the text raw or expanded would give
  // something else.
  SetString(L"UpdateUrl", L"%TEMP%", kOrvellaKey, REG_EXPAND_SZ);
  EXPECT_EQ(ReadSettingString(L"UpdateUrl"), L"");
  RegWriteString(L"BarOrder", L"a\nb\n");
  EXPECT_EQ(RegReadString(L"BarOrder"), L"a\nb\n");
  SetString(L"BarOrder", L"x", kOrvellaKey, REG_EXPAND_SZ);  // the bar's reader takes any type
  EXPECT_EQ(RegReadString(L"BarOrder"), L"x");
  DWORD v = 0;
  EXPECT_FALSE(ReadSettingDword(L"Missing", &v));
}

// The result has no trailing backslash, so callers add one before a file name.
std::wstring ExeFolder() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring s(path, n);
  return s.substr(0, s.find_last_of(L'\\'));
}

// Sets the length by moving the file pointer and ending the file there, without writing data. An
// existing file is replaced. With no high part given, the distance is a signed 32-bit number, so
// the size must stay below 2 GiB.
void WriteFileOfSize(const std::wstring& path, DWORD size) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  SetFilePointer(f, size, nullptr, FILE_BEGIN);
  SetEndOfFile(f);
  CloseHandle(f);
}

// The bar log is moved aside to "Lumvex-Bar.log.old" once it has reached 4 MiB, at the next line.
TEST_F(BarSettingsTest, BarLogIsMovedAsideAtFourMiB) {
  std::wstring log = ExeFolder() + L"\\Lumvex-Bar.log", old = log + L".old";
  // A leftover from an earlier run would make the check for "not moved yet" fail.
  DeleteFileW(old.c_str());
  InitBarLog();
  ASSERT_EQ(std::wstring(Bar.logPath), log);
  Bar.logEnabled = true;
  // One byte short of the limit: the size is tested before a line is written, so "first 1" is
  // still appended here and carries the file past 4 MiB. Only the second line finds it full.
  WriteFileOfSize(log, 4194304 - 1);
  BarLog("first %d", 1);
  EXPECT_EQ(GetFileAttributesW(old.c_str()), INVALID_FILE_ATTRIBUTES);
  std::string full = ReadBytes(log);
  EXPECT_GT(full.size(), 4194304u);
  BarLog("second %d", 2);
  EXPECT_EQ(ReadBytes(old).size(), full.size());
  std::string fresh = ReadBytes(log);
  EXPECT_NE(fresh.find("] second 2\r\n"), std::string::npos) << fresh;
  // "second 2" with its line end takes 10 bytes, so under 40 leaves room for one stamped line and
  // nothing of the old log.
  EXPECT_LT(fresh.size(), 40u);
  DeleteFileW(log.c_str());
  DeleteFileW(old.c_str());
}

// HubInit runs once per process (as in the programs), so one test walks through its steps.
TEST_F(BarSettingsTest, HubInitRotatesTheLogAlignsTheRunEntryAndLogs) {
  std::wstring log = ExeFolder() + L"\\Lumvex-Hub.log";
  DeleteFileW((log + L".old").c_str());
  WriteFileOfSize(log, 4194304);  // exactly 4 MiB: rotated, with logging off
  SetRunValue(L"Lumvex", L"left");

  HubInit(GetModuleHandleW(nullptr), nullptr, HubToolTabsBar);
  EXPECT_EQ(Hub.exeFolder, ExeFolder());
  EXPECT_FALSE(Hub.logEnabled);
  EXPECT_EQ(GetFileAttributesW(log.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesW((log + L".old").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(RunValue(L"Lumvex"), L"<none>");  // StartWithWindows 0 removes the entry
  EXPECT_FALSE(IsToolAutoStartRegistered());

  EXPECT_EQ(SetToolAutoStart(true), ERROR_SUCCESS);
  EXPECT_EQ(RunValue(L"Lumvex"), L"\"" + ExeFolder() + L"\\Lumvex.exe\"");
  EXPECT_TRUE(IsToolAutoStartRegistered());
  // The same path in capitals does not count as registered: the comparison is case-sensitive,
  // although Windows paths normally are not.
  std::wstring upper = RunValue(L"Lumvex");
  CharUpperW(upper.data());
  SetRunValue(L"Lumvex", upper);
  EXPECT_FALSE(IsToolAutoStartRegistered());
  SetToolAutoStart(false);
  EXPECT_EQ(RunValue(L"Lumvex"), L"<none>");

  HubLog(L"nothing %d", 1);  // logging off
  EXPECT_EQ(GetFileAttributesW(log.c_str()), INVALID_FILE_ATTRIBUTES);
  Hub.logEnabled = true;
  HubLog(L"crash: uploaded %ls n=%d", L"a.dmp", 3);
  // Sharing for reading only makes this open fail while a writer still holds the file, so it also
  // needs HubLog to have closed its handle.
  HANDLE f = CreateFileW(log.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  char buffer[200] = {};
  DWORD read = 0;
  ReadFile(f, buffer, sizeof(buffer) - 1, &read, nullptr);
  CloseHandle(f);
  std::string text(buffer, read);
  // 22 bytes of time stamp, then 27 of text: 25 characters and the line end.
  EXPECT_EQ(text.size(), 22u + 27u) << text;
  EXPECT_EQ(text.substr(22), "crash: uploaded a.dmp n=3\r\n");
  EXPECT_EQ(text[0], '[');
  DeleteFileW(log.c_str());
  DeleteFileW((log + L".old").c_str());
}

// Makes a single read of at most 4096 bytes; a file that cannot be opened gives an empty string.
std::string ReadLog(const std::wstring& path) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  std::string text(4096, '\0');
  DWORD read = 0;
  ReadFile(f, text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
  CloseHandle(f);
  text.resize(read);
  return text;
}

TEST_F(BarSettingsTest, HubLogWritesWideArgumentsAsUtf8) {
  // Hub is shared by the whole process, so the fields changed here are saved. The separate log
  // name keeps this test away from the rotated log.
  std::wstring folder = Hub.exeFolder, name = Hub.logName;
  Hub.exeFolder = ExeFolder();
  Hub.logName = L"HubLogText.log";
  std::wstring log = ExeFolder() + L"\\HubLogText.log";
  DeleteFileW(log.c_str());
  Hub.logEnabled = true;
  HubLog(L"update: %ls ready at %ls|end", L"1.9", L"C:\\Users\\\u5f20\u4e09\\Orvella.exe");
  // %s takes a narrow string even in this wide format, and %ls a wide one; Microsoft's own wide
  // printf functions read %s as wide by default.
  HubLog(L"update: %s cut off at %llu of %llu bytes; err=%d %u", "download", 10ull, 20ull, -5, 7u);
  HubLog(L"crash: uploaded %ls", L"\U0001F600.dmp");  // a surrogate pair
  HubLog(L"\u5f20\u4e09 %d \u00e9", 7);  // the format itself is not ASCII
  // A long line is cut to 559 bytes, never inside a character (3 bytes each here).
  HubLog(L"%ls", std::wstring(300, L'\u4e09').c_str());
  // Put back before the first ASSERT, which leaves the test at once when it fails.
  Hub.logEnabled = false;
  Hub.exeFolder = folder;
  Hub.logName = name;

  std::string text = ReadLog(log);
  DeleteFileW(log.c_str());
  std::vector<std::string> lines;
  // Cuts at each line end and drops the 22-byte stamp; text after the last line end is not
  // counted.
  for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(text.substr(at + 22, end - at - 22));
  }
  ASSERT_EQ(lines.size(), 5u) << text;
  EXPECT_EQ(lines[0], "update: 1.9 ready at C:\\Users\\\xE5\xBC\xA0\xE4\xB8\x89\\Orvella.exe|end");
  EXPECT_EQ(lines[1], "update: download cut off at 10 of 20 bytes; err=-5 7");
  EXPECT_EQ(lines[2], "crash: uploaded \xF0\x9F\x98\x80.dmp");
  EXPECT_EQ(lines[3], "\xE5\xBC\xA0\xE4\xB8\x89 7 \xC3\xA9");
  // 300 characters would need 900 bytes. 559 - 22 = 537 divides by 3 without rest, so 179 whole
  // characters remain; the line end comes on top of the 559.
  EXPECT_EQ(lines[4].size(), 537u - 537u % 3);  // 559 bytes less the 22 of the time stamp
  EXPECT_EQ(lines[4].substr(0, 3), "\xE4\xB8\x89");
}

}  // namespace
