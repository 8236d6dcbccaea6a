// The diagnostics export through the test stand-in for PowerShell, placed at the system path the export
// starts; folders whose names hold ' and ’.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/command_line_quote.h"
#include "common/crash_dumps.h"
#include "common/diagnostics.h"
#include "common/diagnostics_script.h"
#include "common/hub.h"
#include "common/hub_commands.h"
#include "tests/support/win_process.h"

using namespace testsupport;

namespace {

void Write(const std::wstring& path, const std::string& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
}

// CommandLineToArgvW returns the pointers and their strings as one block, so a single LocalFree
// releases it once the strings are copied.
std::vector<std::wstring> ArgvOf(const std::wstring& commandLine) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(commandLine.c_str(), &argc);
  std::vector<std::wstring> out(argv, argv + argc);
  LocalFree(argv);
  return out;
}

TEST(CommandLineQuote, RoundTripsThroughCommandLineToArgvW) {
  const wchar_t* args[] = {L"", L"plain", L"two words", L"C:\\Program Files\\", L"a\"b", L"a\\\"b", L"x\\\\",
                           L"\\\\server\\share\\", L"tab\there", L"Bob\u2019s 'tools'"};
  for (const wchar_t* arg : args) {
    std::vector<std::wstring> argv = ArgvOf(L"prog.exe " + QuoteCommandLineArgument(arg) + L" next");
    // The trailing argument shows where the quoting ends. In "C:\Program Files\" a single
    // backslash before the closing quote would turn that quote into a literal one, and "next"
    // would be drawn into the same argument.
    ASSERT_EQ(argv.size(), 3u) << arg;
    EXPECT_EQ(argv[1], arg);
    EXPECT_EQ(argv[2], L"next");
  }
  std::vector<std::wstring> argv =
      ArgvOf(L"powershell.exe " + BuildDiagnosticsCommandLine(L"C:\\a\\", L"C:\\b", L"C:\\z.zip"));
  // The program name, two switches and the whole script: the script must arrive as one argument
  // despite its spaces and quotes, even with a folder that ends in a backslash.
  ASSERT_EQ(argv.size(), 4u);
  EXPECT_EQ(argv[1], L"-NoProfile");
  EXPECT_EQ(argv[2], L"-Command");
  EXPECT_EQ(argv[3].rfind(L"$f=@(Get-ChildItem -LiteralPath 'C:\\a\\' -Filter *.log", 0), 0u) << argv[3];
}

std::wstring Desktop() {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

std::vector<std::wstring> DesktopZips() {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((Desktop() + L"\\Caskel-Diag-*.zip").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do names.push_back(found.cFileName);
  while (FindNextFileW(find, &found));
  FindClose(find);
  return names;
}

void RemoveDesktopZips() {
  for (const std::wstring& name : DesktopZips()) DeleteFileW((Desktop() + L"\\" + name).c_str());
}

// A folder that does not exist is no error, so the set-up can call this before anything was
// created. Subfolders are left alone.
void EmptyFolder(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((folder + L"\\" + found.cFileName).c_str());
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

class Diagnostics : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    std::wstring folder = std::wstring(system) + L"\\WindowsPowerShell\\v1.0";
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    // FALSE overwrites a copy left by an earlier run, so the export starts the current build of
    // the test program.
    ASSERT_TRUE(CopyFileW((BinFolder() + L"\\powershell_standin.exe").c_str(), (folder + L"\\powershell.exe").c_str(),
                          FALSE));
    // The name has a space, a straight apostrophe and a curly one. PowerShell takes both kinds as
    // quote marks, so a script that does not double them would end its path string too early.
    tools_ = L"C:\\diag tests\\Bob\u2019s 'tools'";
    CreateDirectoryW(L"C:\\diag tests", nullptr);
    CreateDirectoryW(tools_.c_str(), nullptr);
    // Checks that the folder exists and not that it was just created, because CreateDirectoryW
    // fails on one left by an earlier run.
    ASSERT_NE(GetFileAttributesW(tools_.c_str()), INVALID_FILE_ATTRIBUTES);
    EmptyFolder(tools_);
    EmptyFolder(CrashFolder());
    // The crash folder is emptied first because only an empty one can be removed. Each test thus
    // begins without it, and a test that needs dumps creates it.
    RemoveDirectoryW(CrashFolder().c_str());
    RemoveDesktopZips();
    Hub.tool = HubToolDrawer;
    // The hub's folder is pointed at the awkward name, so its own log lands among the files to
    // export.
    Hub.exeFolder = tools_;
    Hub.logName = L"Caskel-Hub.log";
    Hub.logEnabled = true;
  }
  std::string HubLogText() { return ReadBytes(tools_ + L"\\Caskel-Hub.log"); }
  std::wstring tools_;
};

TEST_F(Diagnostics, NothingToExport) {
  // Neither a log nor a dump exists at this point. The hub log read below comes into being only
  // with the line that reports this.
  ExportDiagnostics();
  EXPECT_TRUE(DesktopZips().empty());
  EXPECT_NE(HubLogText().find("diag: nothing to export"), std::string::npos) << HubLogText();
}

TEST_F(Diagnostics, ZipOnTheDesktopHoldsTheLogsAndDumps) {
  Write(tools_ + L"\\Caskel-Hub.log", "hub log line\r\n");
  Write(tools_ + L"\\Lumvex-Bar.log", "bar log line\r\n");
  // This file and the ".dmp.up" below hold the wanted extension in the middle of the name; only
  // names that end in it belong in the package.
  Write(tools_ + L"\\Caskel-Hub.log.old", "older generation");
  Write(tools_ + L"\\notes.txt", "not a log");
  SHCreateDirectoryExW(nullptr, CrashFolder().c_str(), nullptr);
  Write(CrashFolder() + L"\\Orvella-bar-20260101-101010.dmp", "MDMPdump");
  Write(CrashFolder() + L"\\Orvella-bar-20260101-101011.dmp.up", "in flight");

  ExportDiagnostics();
  std::vector<std::wstring> zips = DesktopZips();
  ASSERT_EQ(zips.size(), 1u);
  // The time in the name differs from run to run, so only its length is compared.
  EXPECT_EQ(zips[0].size(), std::wstring(L"Caskel-Diag-20260101-1010.zip").size()) << zips[0];
  std::string zip = ReadBytes(Desktop() + L"\\" + zips[0]);
  EXPECT_EQ(zip.substr(0, 4), "PK\x03\x04");
  for (const char* held : {"Caskel-Hub.log", "hub log line", "Lumvex-Bar.log", "bar log line",
                           "Orvella-bar-20260101-101010.dmp", "MDMPdump"}) {
    // The texts are looked for in the raw bytes of the archive, which works only as long as its
    // entries are stored uncompressed.
    EXPECT_NE(zip.find(held), std::string::npos) << held;
  }
  for (const char* left : {"older generation", "not a log", "in flight"}) {
    EXPECT_EQ(zip.find(left), std::string::npos) << left;
  }
  EXPECT_NE(HubLogText().find("diag: exported to desktop"), std::string::npos) << HubLogText();
  EmptyFolder(CrashFolder());
}

TEST_F(Diagnostics, CancelledConfirmationExportsNothing) {
  Write(tools_ + L"\\Caskel-Hub.log", "hub log line\r\n");
  std::wstring boxText;
  // The confirmation box holds up the thread that runs the command, so a second thread has to find
  // and answer it. If no box shows up within 10 s, boxText stays empty and the check on it fails.
  std::thread answer([&] {
    HWND box = nullptr;
    WaitUntil([&] { return (box = FindWindowW(L"#32770", L"Orvella")) != nullptr; }, 10000);
    if (!box) return;
    wchar_t text[512] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 512);
    boxText = text;
    PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_TRUE(HandleHubCommand(IDM_EXPORT_DIAGNOSTICS));
  // Joined before boxText is read, since the other thread writes it.
  answer.join();
  EXPECT_EQ(boxText.rfind(L"The diagnostics package bundles this PC's run logs", 0), 0u) << boxText;
  EXPECT_TRUE(DesktopZips().empty());
}

}  // namespace
