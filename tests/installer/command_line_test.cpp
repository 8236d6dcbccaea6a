#include "installer/command_line.h"

#include <gtest/gtest.h>

TEST(InstallerCommandLine, ArgumentTextDropsTheProgramPath) {
  struct Case {
    const wchar_t* line;
    const wchar_t* args;
  } cases[] = {
      {L"\"C:\\a b\\Orvella.exe\" /silent", L"/silent"},
      {L"C:\\x\\Orvella.exe   -u -s", L"-u -s"},
      {L"Orvella.exe", L""},
      {L"\"Orvella.exe\"\t\r\n-y", L"-y"},
      {L"", L""},
      {L"\"unterminated -u", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(ArgumentText(c.line), c.args) << c.line;
}

TEST(InstallerCommandLine, SwitchesAreCaseSensitiveSubstrings) {
  struct Case {
    const wchar_t* args;
    bool uninstall;
    bool silent;
  } cases[] = {
      {L"", false, false},
      {L"/silent", false, true},
      {L"--silent", false, true},
      {L"-s", false, true},
      {L"-y", false, true},
      {L"/uninstall", true, false},
      {L"--uninstall", true, false},
      {L"-u", true, false},
      {L"-s -u", true, true},
      {L"/uninstall /silent", true, true},
      {L"--update", true, false},  // contains "-u"
      {L"x-sy", false, true},
      {L"/SILENT -U /UNINSTALL", false, false},
  };
  for (const Case& c : cases) {
    InstallerSwitches s = ReadSwitches(c.args);
    EXPECT_EQ(s.uninstall, c.uninstall) << c.args;
    EXPECT_EQ(s.silent, c.silent) << c.args;
  }
}

TEST(InstallerCommandLine, QuotedProgramPath) {
  EXPECT_EQ(QuotedProgramPath(L"C:\\P\\Orvella", L"Lumvex.exe"), L"\"C:\\P\\Orvella\\Lumvex.exe\"");
}
