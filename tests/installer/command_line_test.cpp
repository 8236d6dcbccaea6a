/*
 * Feeds literal strings to the installer's command-line parsing and compares the results. One part
 * cuts the program path off a command line and looks for switches in the remaining text. The other
 * builds a quoted program path and decides whether a start-up value names a given program.
 */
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
  // In the unterminated row the open quote takes the rest of the line as program path, so the -u
  // inside it is not an argument.
  for (const Case& c : cases) EXPECT_EQ(ArgumentText(c.line), c.args) << c.line;
}

// A switch counts wherever its text occurs: "--silent" and "x-sy" both match through "-s", while
// "/silent" has no dash and needs its own match.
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

TEST(InstallerCommandLine, StartUpValueNamesOurProgram) {
  const std::wstring ours = L"C:\\Users\\u\\AppData\\Local\\Programs\\Orvella\\Lumvex.exe";
  struct Case {
    const wchar_t* value;
    bool ours;
  };
  const Case cases[] = {
      {L"\"C:\\Users\\u\\AppData\\Local\\Programs\\Orvella\\Lumvex.exe\"", true},
      {L"\"c:\\users\\U\\appdata\\local\\programs\\orvella\\LUMVEX.EXE\" --tray", true},
      {L"C:/Users/u/AppData/Local/Programs/Orvella/Lumvex.exe", true},
      {L"  \"C:\\Users\\u\\AppData\\Local\\Programs\\Orvella\\Lumvex.exe", true},  // unclosed quote
      {L"\"C:\\Tools\\Lumvex.exe\"", false},
      {L"\"C:\\Users\\u\\AppData\\Local\\Programs\\Orvella\\Lumvex.exe.bak\"", false},
      {L"C:\\Users\\u\\AppData\\Local\\Programs\\Orvella\\Lumvex.exe2", false},
      {L"", false},
      {L"\"\"", false},
  };
  // The value is cut down to its program first, then compared whole: case and slash direction do
  // not matter, but a longer name such as Lumvex.exe2 is another program.
  for (const Case& c : cases) EXPECT_EQ(SameProgramPath(CommandLineProgram(c.value), ours), c.ours) << c.value;
}
