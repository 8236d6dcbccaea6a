// Reveal and open command lines as the started program splits them (CommandLineToArgvW).
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/utf.h"
#include "Drawer/core/command_launch.h"
#include "Drawer/core/command_template.h"
#include "Drawer/core/reveal_command.h"

namespace {

// CommandLineToArgvW returns one block holding both the pointers and the strings, so the arguments
// are copied out before LocalFree releases it. On failure it returns null: the loop is then
// skipped, LocalFree accepts null, and the empty result fails the comparison in the caller.
std::vector<std::wstring> Argv(const std::wstring& line) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(line.c_str(), &argc);
  std::vector<std::wstring> out;
  for (int i = 0; argv && i < argc; ++i) out.push_back(argv[i]);
  LocalFree(argv);
  return out;
}

// Crosses five templates with two folders and eight names, 80 command lines in all. A name such as
// "note --exec=evil.txt" has to come back inside its argument and never as a switch of its own.
TEST(RevealCommandLines, EveryPathStaysOneArgument) {
  const std::wstring names[] = {L"note --exec=evil.txt", L"50% off & more.txt", L"a^b ^&.txt", L"-rf",
                                L"x --x=1.txt", L"\u62a5\u544a \u4ef6.txt", L"plain.txt", L"a\\\\b"};
  // The drive root ends in a backslash. Placed plainly before a closing quote it would escape that
  // quote and swallow the rest of the line, so this folder exercises the expansion's handling of
  // trailing backslashes.
  const std::wstring folders[] = {L"C:\\Work Files", L"C:\\"};
  struct Template {
    const wchar_t* text;
    // Builds the expected arguments after the program name. The lambdas capture nothing, which
    // lets them convert to this plain function pointer.
    std::vector<std::wstring> (*want)(const std::wstring& file, const std::wstring& dir);
  } templates[] = {
      {L"\"C:\\rec.exe\" {file} {dir}", [](const std::wstring& f, const std::wstring& d) {
         return std::vector<std::wstring>{f, d};
       }},
      {L"\"C:\\rec.exe\" \"--select={file}\" \"{dir}\"", [](const std::wstring& f, const std::wstring& d) {
         return std::vector<std::wstring>{L"--select=" + f, d};
       }},
      {L"\"C:\\rec.exe\" \"{file} {dir}\"", [](const std::wstring& f, const std::wstring& d) {
         return std::vector<std::wstring>{f + L" " + d};
       }},
      {L"\"C:\\rec.exe\" --select={file} /root,{dir}", [](const std::wstring& f, const std::wstring& d) {
         return std::vector<std::wstring>{L"--select=" + f, L"/root," + d};
       }},
      {L"\"C:\\rec.exe\" /select,\"{file}\" {file}.bak", [](const std::wstring& f, const std::wstring&) {
         return std::vector<std::wstring>{L"/select," + f, f + L".bak"};
       }},
  };
  for (const Template& t : templates) {
    for (const std::wstring& folder : folders) {
      for (const std::wstring& name : names) {
        // Adds a separator only where the folder lacks one: "C:\" gives "C:\-rf", "C:\Work Files"
        // gives "C:\Work Files\-rf".
        std::wstring file = folder.back() == L'\\' ? folder + name : folder + L"\\" + name;
        std::wstring line = ExpandRevealTemplate(t.text, file, folder);
        std::vector<std::wstring> want = t.want(file, folder);
        want.insert(want.begin(), L"C:\\rec.exe");
        EXPECT_EQ(Argv(line), want) << WideToUtf8(line);
      }
    }
  }
}

// The path must arrive once whether the command names it once, twice as in "%1 %*", or not at all,
// where it is appended. %USERNAME% inside a path must stay literal text.
TEST(RevealCommandLines, HandlersAndOpenCommandsGiveThePathOnce) {
  const std::wstring paths[] = {L"C:\\d\\%USERNAME%.txt", L"C:\\Work Files\\50% & more.txt", L"D:\\",
                                L"C:\\d\\note --exec=evil.txt"};
  const wchar_t* commands[] = {L"\"C:\\ed.exe\" \"%1\"", L"\"C:\\ed.exe\" %1 %*", L"\"C:\\ed.exe\" %L",
                               L"\"C:\\ed.exe\""};
  for (const wchar_t* command : commands) {
    for (const std::wstring& path : paths) {
      std::vector<std::wstring> want = {L"C:\\ed.exe", path};
      std::wstring line = ExpandOpenCommand(command, path);
      EXPECT_EQ(Argv(line), want) << WideToUtf8(line);
      // The folder handler is compared only for commands without %L.
      if (wcsstr(command, L"%L")) continue;
      line = ExpandFolderHandler(command, path);
      EXPECT_EQ(Argv(line), want) << WideToUtf8(line);
    }
  }
}

// Only names the shell would turn into another go around it: expanded variables, and a part that ends
// in a dot or a blank (which the shell drops whatever form it is given).
TEST(RevealCommandLines, NamesTheShellWouldRewrite) {
  // Fixes both variables for this process, so the results don't depend on the machine. Passing
  // nullptr deletes the second one, and a name between percent signs that isn't set stays as it
  // is.
  SetEnvironmentVariableW(L"CASKEL_TEST_VAR", L"x");
  SetEnvironmentVariableW(L"CASKEL_TEST_NONE", nullptr);
  struct Case {
    const wchar_t* path;
    bool rewritten;
  } cases[] = {{L"C:\\d\\%CASKEL_TEST_VAR%.txt", true}, {L"C:\\d\\%USERNAME%.txt", true},
               {L"C:\\d\\50% off & more.txt", false}, {L"C:\\d\\%CASKEL_TEST_NONE%.txt", false},
               {L"C:\\d\\100%.txt", false},         {L"C:\\d\\plain.txt", false},
               {L"C:\\d\\rec.txt.", true},          {L"C:\\d\\z ", true},
               {L"C:\\foo.\\inner.txt", true},      {L"C:\\d\\.hidden", false}};
  for (const Case& c : cases) EXPECT_EQ(ShellWouldRewriteName(c.path), c.rewritten) << WideToUtf8(c.path);
}

}  // namespace
