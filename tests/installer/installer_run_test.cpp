// The test installer (stub tools inside) under Wine: window, silent install, reinstall, uninstall.
#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_registry.h"
#include "tests/support/win_process.h"

using namespace testsupport;

namespace {

const wchar_t kStubNotes[] = L"Software\\OrvellaStubTool";  // close requests the stub tools received

std::wstring Installer() { return BinFolder() + L"\\testinst\\Orvella.exe"; }
std::wstring StubFile(const wchar_t* name) { return BinFolder() + L"\\stubs\\" + name; }

std::wstring Folder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  // SHGFP_TYPE_CURRENT asks for the folder's present location, which may have been redirected, not
  // its default one.
  SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}
std::wstring InstallFolder() { return Folder(CSIDL_LOCAL_APPDATA) + L"\\Programs\\Orvella"; }
std::wstring Installed(const wchar_t* name) { return InstallFolder() + L"\\" + name; }
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }


// Stub windows whose program is the given file.
std::vector<HWND> StubWindowsOf(const std::wstring& image) {
  std::vector<HWND> out;
  for (HWND w : WindowsOfClass(L"OrvellaStubTool")) {
    // The full path is compared without regard to case, so a copy of the same tool running from
    // another folder is not counted.
    if (CompareStringOrdinal(ImageOfWindow(w).c_str(), -1, image.c_str(), -1, TRUE) == CSTR_EQUAL) out.push_back(w);
  }
  return out;
}

// Exactly one window for each tool: a tool started twice fails this just as a missing one does.
bool BothInstalledToolsRun() {
  return StubWindowsOf(Installed(L"Lumvex.exe")).size() == 1 && StubWindowsOf(Installed(L"Caskel.exe")).size() == 1;
}

// Needs COM initialised on the calling thread, which SetUpTestSuite does. A shortcut that is
// missing or cannot be loaded gives an empty string, so comparing with a real path fails as it
// should.
std::wstring ShortcutTarget(const std::wstring& link) {
  IShellLinkW* shell = nullptr;
  std::wstring target;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&shell)))) {
    return target;
  }
  IPersistFile* file = nullptr;
  if (SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    if (SUCCEEDED(file->Load(link.c_str(), STGM_READ))) {
      wchar_t path[MAX_PATH] = {};
      if (SUCCEEDED(shell->GetPath(path, MAX_PATH, nullptr, 0))) target = path;
    }
    file->Release();
  }
  shell->Release();
  return target;
}

// The message box of a process, found among the top-level dialog windows.
HWND WaitForBox(DWORD pid, DWORD ms = 20000) {
  HWND box = nullptr;
  WaitUntil(
      [&] {
        std::vector<HWND> boxes = WindowsOfClass(L"#32770", pid);
        // Looked up afresh at each poll, so a box that has gone is not kept from an earlier round.
        box = boxes.empty() ? nullptr : boxes[0];
        return box && IsWindowVisible(box);
      },
      ms);
  return box;
}

// Presses a button by posting the command a click would send. Posting returns at once, so the test
// does not hang while the other process acts on the answer.
void Answer(HWND box, int id) { PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// Returns 0xFFFFFFFF when the process has not ended in time, which no expected code equals. It
// also closes and clears the handle, so it can be called once per process and any other use of the
// handle must come before.
DWORD ExitOf(Process& p, DWORD ms = 60000) {
  DWORD code = 0xFFFFFFFF;
  if (WaitForSingleObject(p.handle, ms) == WAIT_OBJECT_0) GetExitCodeProcess(p.handle, &code);
  CloseHandle(p.handle);
  p.handle = nullptr;
  return code;
}

// The installer's window once it shows its buttons; null after 20 s.
HWND WaitForInstallerWindow(DWORD pid) {
  HWND window = nullptr;
  WaitUntil(
      [&] {
        std::vector<HWND> w = WindowsOfClass(L"OrvellaInstallerWnd", pid);
        window = w.empty() ? nullptr : w[0];
        // The window can be visible before its controls exist, so the presence of button 204 is
        // what tells that commands can be posted.
        return window && IsWindowVisible(window) && GetDlgItem(window, 204);
      },
      20000);
  return window;
}

// Puts the system into the uninstalled state before and after each test. The run before a test
// covers leftovers of a run that was cut short. Values the uninstall leaves alone, such as
// BarColor and MaxTab, can outlive a test, so a test that reads one sets it first.
class Installer_ : public ::testing::Test {
 protected:
  // The shortcut helpers create COM objects on the test thread, which needs this first.
  static void SetUpTestSuite() { CoInitialize(nullptr); }
  void SetUp() override {
    // The stub windows are closed before the uninstall, including copies that run from outside the
    // install folder, which the installer leaves running.
    CloseAll(L"OrvellaStubTool");
    RunToExit(Installer(), L"-u -s");
  }
  void TearDown() override {
    CloseAll(L"OrvellaStubTool");
    RunToExit(Installer(), L"-u -s");
  }
};

TEST_F(Installer_, WindowShowsTheFolderReadOnlyAndTheBoxTicked) {
  Process p = Start(Installer());
  ASSERT_TRUE(p.handle);
  HWND window = WaitForInstallerWindow(p.pid);
  ASSERT_TRUE(window);
  RECT r, work;
  GetWindowRect(window, &r);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(r.right - r.left, 520);
  EXPECT_EQ(r.bottom - r.top, 400);
  // Centred in the work area, not the whole screen: a work area of 1024 by 768 at the origin gives
  // left 252 and top 184.
  EXPECT_EQ(r.left, work.left + (work.right - work.left - 520) / 2);
  EXPECT_EQ(r.top, work.top + (work.bottom - work.top - 400) / 2);
  // WS_THICKFRAME is in the mask but not in the expected value, so a resizable window fails.
  EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME), WS_CAPTION | WS_SYSMENU);

  HWND edit = GetDlgItem(window, 201);
  wchar_t text[MAX_PATH] = {};
  // The message is sent explicitly because GetWindowTextW does not fetch the text of a control in
  // another process.
  SendMessageW(edit, WM_GETTEXT, MAX_PATH, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::wstring(text), InstallFolder());
  EXPECT_TRUE(GetWindowLongW(edit, GWL_STYLE) & ES_READONLY);
  EXPECT_EQ(SendDlgItemMessageW(window, 202, BM_GETCHECK, 0, 0), BST_CHECKED);
  for (int id : {204, 205, 206}) EXPECT_TRUE(GetDlgItem(window, id)) << id;

  PostMessageW(window, WM_COMMAND, 205, 0);  // Cancel
  EXPECT_EQ(ExitOf(p), 0u);
  // Showing the folder in the window must not create it.
  EXPECT_FALSE(Exists(InstallFolder()));
}

TEST_F(Installer_, SilentInstallWritesEverythingAndStartsBothTools) {
  // These values are set before the first install and read after the second, to show that neither
  // one touches the user's settings or counters.
  SetDword(L"BarPos", 1);
  SetDword(L"BarColor", 0x123456);
  uint64_t switches = 77;
  SetRawValue(L"StatSwitch", REG_QWORD, &switches, 8);
  // A copy of Caskel.exe that runs from elsewhere is not ours to end.
  Process other = Start(StubFile(L"Caskel.exe"));
  // The copy must be up before the install starts, or its survival would prove nothing.
  ASSERT_TRUE(WaitUntil([&] { return StubWindowsOf(StubFile(L"Caskel.exe")).size() == 1; }, 20000));

  ASSERT_EQ(RunToExit(Installer(), L"/silent"), 0u);
  EXPECT_EQ(ReadBytes(Installed(L"Lumvex.exe")), ReadBytes(StubFile(L"Lumvex.exe")));
  EXPECT_EQ(ReadBytes(Installed(L"Caskel.exe")), ReadBytes(StubFile(L"Caskel.exe")));
  // Shows that the two stubs differ; with identical stubs the comparisons above could not reveal
  // one tool written under the other's name.
  EXPECT_NE(ReadBytes(Installed(L"Lumvex.exe")), ReadBytes(Installed(L"Caskel.exe")));

  for (const wchar_t* tool : {L"Lumvex", L"Caskel"}) {
    RegValue run = ReadRawValue(tool, kUserRunKey);
    std::wstring expected = L"\"" + InstallFolder() + L"\\" + tool + L".exe\"";
    EXPECT_EQ(run.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(RegText(run), expected);
    // The stored size includes the terminating NUL at two bytes a unit: a text of 40 units takes
    // 82 bytes.
    EXPECT_EQ(run.bytes.size(), (expected.size() + 1) * 2);
    std::wstring link = Folder(CSIDL_PROGRAMS) + L"\\" + tool + L".lnk";
    EXPECT_EQ(ShortcutTarget(link), InstallFolder() + L"\\" + tool + L".exe") << link;
  }
  EXPECT_EQ(ReadDword(L"AutoGroup"), 1u);
  EXPECT_EQ(ReadDword(L"GroupMode"), 1u);
  EXPECT_EQ(ReadDword(L"StartWithWindows"), 1u);
  EXPECT_EQ(ReadDword(L"LogEnabled"), 1u);
  RegValue rules = ReadRawValue(L"AppRules");
  EXPECT_EQ(rules.type, static_cast<DWORD>(REG_MULTI_SZ));
  // An empty list is still stored, as two UTF-16 NULs, which are four bytes.
  EXPECT_EQ(rules.bytes, std::string(4, '\0'));

  RegValue sha = ReadRawValue(L"InstalledSha");
  std::string expectedSha = ReadBytes(Installer() + L".sha256");
  // The registry holds the digest in upper case, so the text from the .sha256 file is raised
  // before comparing.
  for (char& c : expectedSha) c = static_cast<char>(toupper(c));
  // Exactly 64 hex digits: a line end in the file would already fail here instead of as a puzzling
  // mismatch below.
  ASSERT_EQ(expectedSha.size(), 64u);
  EXPECT_EQ(sha.type, static_cast<DWORD>(REG_SZ));
  // 64 digits and the NUL make 65 units, or 130 bytes.
  EXPECT_EQ(sha.bytes.size(), 130u);
  EXPECT_EQ(RegText(sha), std::wstring(expectedSha.begin(), expectedSha.end()));
  EXPECT_FALSE(ReadRawValue(L"AnonId", L"Software\\Orvella\\Metrics").found);

  ASSERT_TRUE(WaitUntil(BothInstalledToolsRun, 20000));
  // The wait above has just found this window, so index 0 exists. The handle is kept to show later
  // that the reinstall really ended this instance.
  HWND oldLumvex = StubWindowsOf(Installed(L"Lumvex.exe"))[0];
  // A reinstall ends the running tools, starts them anew and resets only its own values.
  DeleteKeyTree(kStubNotes);
  // Changed to 0 so that the 1 read after the reinstall can only come from the reinstall.
  SetDword(L"AutoGroup", 0);
  SetDword(L"LogEnabled", 0);
  // Removed so that the log lines checked below come from the reinstall alone.
  DeleteFileW(Installed(L"Orvella-Setup.log").c_str());
  ASSERT_EQ(RunToExit(Installer(), L"-y"), 0u);
  EXPECT_FALSE(IsWindow(oldLumvex));
  // Asked to close first, as a second start asks: a stub notes every close request, and closes.
  EXPECT_TRUE(ReadRawValue(L"Lumvex", kStubNotes).found);
  // The notes were deleted before the reinstall, so those found now cannot stem from the close
  // requests of SetUp.
  EXPECT_TRUE(ReadRawValue(L"Caskel", kStubNotes).found);
  std::string setupLog = ReadBytes(Installed(L"Orvella-Setup.log"));
  for (const char* tool : {"Lumvex.exe", "Caskel.exe"}) {
    EXPECT_NE(setupLog.find(std::string("stop tool=") + tool + " pid="), std::string::npos) << setupLog;
  }
  // Tools that close when asked must leave " closed" in the log and no " ended" anywhere.
  EXPECT_EQ(setupLog.find(" ended"), std::string::npos) << setupLog;
  EXPECT_NE(setupLog.find(" closed"), std::string::npos) << setupLog;
  EXPECT_TRUE(WaitUntil(BothInstalledToolsRun, 20000));
  EXPECT_EQ(StubWindowsOf(StubFile(L"Caskel.exe")).size(), 1u);
  // A wait of 0 ms only polls: WAIT_TIMEOUT means the foreign copy is still running.
  EXPECT_EQ(WaitForSingleObject(other.handle, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(ReadDword(L"AutoGroup"), 1u);
  EXPECT_EQ(ReadDword(L"LogEnabled"), 1u);
  EXPECT_EQ(ReadDword(L"BarPos"), 1u);
  EXPECT_EQ(ReadDword(L"BarColor"), 0x123456u);
  EXPECT_EQ(ReadRawValue(L"StatSwitch").bytes, std::string(reinterpret_cast<char*>(&switches), 8));
  TerminateProcess(other.handle, 0);
  CloseHandle(other.handle);
}

TEST_F(Installer_, WindowInstallWithoutStartUpKeepsTheEntries) {
  ASSERT_EQ(RunToExit(Installer(), L"-s"), 0u);
  // With the tools of the silent install closed, the check at the end can only be met by tools
  // that the window install starts.
  CloseAll(L"OrvellaStubTool");
  Process p = Start(Installer());
  HWND window = WaitForInstallerWindow(p.pid);
  ASSERT_TRUE(window);
  // Clearing the box sets StartWithWindows to 0 but leaves the start-up entries of the earlier
  // install in place, so the choice has to be read from the value and not from the entries.
  SendDlgItemMessageW(window, 202, BM_SETCHECK, BST_UNCHECKED, 0);
  PostMessageW(window, WM_COMMAND, 204, 0);
  EXPECT_EQ(ExitOf(p), 0u);
  EXPECT_EQ(ReadDword(L"StartWithWindows"), 0u);
  EXPECT_TRUE(ReadRawValue(L"Lumvex", kUserRunKey).found);
  EXPECT_TRUE(ReadRawValue(L"Caskel", kUserRunKey).found);
  EXPECT_TRUE(WaitUntil(BothInstalledToolsRun, 20000));  // started after the window closed
}

TEST_F(Installer_, UninstallAnsweredNoKeepsEverything) {
  ASSERT_EQ(RunToExit(Installer(), L"-s"), 0u);
  Process p = Start(Installer(), L"-u");
  HWND box = WaitForBox(p.pid);
  ASSERT_TRUE(box);
  // Started with -u there is no installer window, so the question has no owner; the uninstall
  // button of the window gives it one.
  EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
  Answer(box, IDNO);
  EXPECT_EQ(ExitOf(p), 0u);
  EXPECT_TRUE(Exists(Installed(L"Lumvex.exe")));
  EXPECT_TRUE(ReadRawValue(L"Lumvex", kUserRunKey).found);
}

TEST_F(Installer_, ConfirmedUninstallRemovesOnlyTheListedValues) {
  ASSERT_EQ(RunToExit(Installer(), L"-s"), 0u);
  ASSERT_TRUE(WaitUntil(BothInstalledToolsRun, 20000));
  SetDword(L"BarPos", 1);
  SetDword(L"BarAutoHide", 0);
  SetDword(L"TabH", 40);
  SetDword(L"BarColor", 0x445566);
  SetDword(L"MaxTab", 200);
  // The 22 bytes are the 10 characters of the URL and the NUL, two bytes each.
  SetRawValue(L"CrashUploadUrl", REG_SZ, L"https://x/", 22);
  // Every log the tools and the installer write there, and each one's rotated copy.
  for (const wchar_t* log : {L"Lumvex-Hub.log", L"Caskel-Hub.log", L"Lumvex-Bar.log", L"Orvella-Setup.log"}) {
    // A folder is only removed when it is empty, so a log name unknown to the uninstall would
    // leave the folder behind and fail the check below.
    WriteBytes(Installed(log), "x");
    WriteBytes(Installed(log) + L".old", "x");
  }

  Process p = Start(Installer(), L"--uninstall");
  HWND question = WaitForBox(p.pid);
  ASSERT_TRUE(question);
  Answer(question, IDYES);
  HWND done = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] {
        std::vector<HWND> boxes = WindowsOfClass(L"#32770", p.pid);
        // The answered question may still be listed for a moment, so only a box with another
        // handle counts as the closing message.
        done = boxes.empty() || boxes[0] == question ? nullptr : boxes[0];
        return done != nullptr;
      },
      20000));
  // The information box follows the finished uninstall.
  EXPECT_FALSE(Exists(InstallFolder()));
  Answer(done, IDOK);
  EXPECT_EQ(ExitOf(p), 0u);

  EXPECT_TRUE(WindowsOfClass(L"OrvellaStubTool").empty());
  EXPECT_FALSE(Exists(Folder(CSIDL_PROGRAMS) + L"\\Lumvex.lnk"));
  EXPECT_FALSE(Exists(Folder(CSIDL_PROGRAMS) + L"\\Caskel.lnk"));
  EXPECT_FALSE(ReadRawValue(L"Lumvex", kUserRunKey).found);
  EXPECT_FALSE(ReadRawValue(L"Caskel", kUserRunKey).found);
  for (const wchar_t* gone : {L"AutoGroup", L"GroupMode", L"StartWithWindows", L"LogEnabled", L"AppRules", L"BarPos",
                              L"BarAutoHide", L"TabH", L"CrashUploadUrl", L"InstalledSha"}) {
    EXPECT_FALSE(ReadRawValue(gone).found) << gone;
  }
  // BarColor and MaxTab are not on the uninstall's list and must keep the values set above.
  EXPECT_EQ(ReadDword(L"BarColor"), 0x445566u);
  EXPECT_EQ(ReadDword(L"MaxTab"), 200u);
}

// Writes a .lnk file, replacing one of the same name. Needs COM on the calling thread like
// ShortcutTarget, and returns true only when the file was saved.
bool MakeShortcut(const std::wstring& link, const std::wstring& target) {
  IShellLinkW* shell = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&shell)))) {
    return false;
  }
  shell->SetPath(target.c_str());
  IPersistFile* file = nullptr;
  bool saved = false;
  if (SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    saved = SUCCEEDED(file->Save(link.c_str(), TRUE));
    file->Release();
  }
  shell->Release();
  return saved;
}

TEST_F(Installer_, UninstallRemovesOnlyShortcutsAndStartUpValuesOfOurPrograms) {
  ASSERT_EQ(RunToExit(Installer(), L"/silent"), 0u);
  const std::wstring desktop = Folder(CSIDL_DESKTOPDIRECTORY), programs = Folder(CSIDL_PROGRAMS);
  const std::wstring other = L"C:\\windows\\notepad.exe";
  // Ours: the Start-menu shortcut and start-up value of Lumvex, and a desktop shortcut to it.
  ASSERT_TRUE(MakeShortcut(desktop + L"\\Lumvex.lnk", Installed(L"Lumvex.exe")));
  // The user's own under our names: Caskel's shortcuts and start-up value point elsewhere.
  ASSERT_TRUE(MakeShortcut(desktop + L"\\Caskel.lnk", other));
  // Replaces the shortcut the install has just made, so the name is the installer's but the target
  // is not.
  ASSERT_TRUE(MakeShortcut(programs + L"\\Caskel.lnk", other));
  // Same file name in another folder: the decision must rest on the whole path.
  SetRunValue(L"Caskel", L"\"C:\\Tools\\Caskel.exe\" --tray");

  EXPECT_EQ(RunToExit(Installer(), L"-u -s"), 0u);
  // The installer did not make this desktop shortcut, yet it goes because its target is an
  // installed program.
  EXPECT_FALSE(Exists(desktop + L"\\Lumvex.lnk"));
  EXPECT_FALSE(Exists(programs + L"\\Lumvex.lnk"));
  EXPECT_FALSE(ReadRawValue(L"Lumvex", kUserRunKey).found);
  EXPECT_EQ(ShortcutTarget(desktop + L"\\Caskel.lnk"), other);
  EXPECT_EQ(ShortcutTarget(programs + L"\\Caskel.lnk"), other);
  EXPECT_EQ(RegText(ReadRawValue(L"Caskel", kUserRunKey)), L"\"C:\\Tools\\Caskel.exe\" --tray");

  // The uninstall in TearDown spares these by design, so the test has to remove them itself.
  DeleteFileW((desktop + L"\\Caskel.lnk").c_str());
  DeleteFileW((programs + L"\\Caskel.lnk").c_str());
  DeleteValue(L"Caskel", kUserRunKey);
}

// An installer started from a folder deeper than MAX_PATH records its digest all the same.
TEST_F(Installer_, InstallFromADeepFolderRecordsTheDigest) {
  std::wstring deep = L"\\\\?\\" + Folder(CSIDL_LOCAL_APPDATA) + L"\\deep";
  std::vector<std::wstring> levels = {deep};
  CreateDirectoryW(deep.c_str(), nullptr);
  for (int i = 0; i < 10; ++i) {
    // Each level adds a backslash and 30 letters, so ten levels add 310 characters and pass 260
    // whatever the base folder is.
    deep += L"\\" + std::wstring(30, static_cast<wchar_t>(L'a' + i));
    levels.push_back(deep);
    CreateDirectoryW(deep.c_str(), nullptr);
  }
  std::wstring copy = deep + L"\\Orvella.exe";
  ASSERT_TRUE(CopyFileW((L"\\\\?\\" + Installer()).c_str(), copy.c_str(), FALSE)) << GetLastError();
  ASSERT_GT(copy.size() - 4, 260u);

  std::wstring loader = BinFolder() + L"\\wine_loader.exe";
  if (!Exists(loader)) GTEST_SKIP() << "no Wine loader to start a program that deep";
  std::string expectedSha = ReadBytes(Installer() + L".sha256");
  for (char& c : expectedSha) c = static_cast<char>(toupper(c));
  ASSERT_EQ(expectedSha.size(), 64u);
  const std::wstring expected(expectedSha.begin(), expectedSha.end());
  // A Unix process has no handle to wait for: the install is done once both tools run.
  Process p = Start(loader, L"\"" + copy.substr(4) + L"\" /silent");
  if (p.handle) CloseHandle(p.handle);
  EXPECT_TRUE(WaitUntil(BothInstalledToolsRun, 60000));
  // Waited for separately, because running tools alone do not prove that the digest has been
  // written.
  EXPECT_TRUE(WaitUntil([&] { return RegText(ReadRawValue(L"InstalledSha")) == expected; }, 5000))
      << "InstalledSha=" << std::string(RegText(ReadRawValue(L"InstalledSha")).begin(),
                                        RegText(ReadRawValue(L"InstalledSha")).end());

  // Windows refuses to delete a program file while it runs, so the delete is retried until the
  // installer has ended or the file is gone.
  WaitUntil([&] { return DeleteFileW(copy.c_str()) || !Exists(copy); }, 10000);
  // Deepest folder first, since RemoveDirectoryW takes only empty ones. The test comes before the
  // decrement, so the unsigned index runs from 10 to 0 without wrapping.
  for (size_t i = levels.size(); i-- > 0;) RemoveDirectoryW(levels[i].c_str());
}

TEST_F(Installer_, UninstallKeepsAFolderThatHoldsOtherFiles) {
  ASSERT_EQ(RunToExit(Installer(), L"-s"), 0u);
  // A file the installer does not know must survive, and so must the folder around it.
  HANDLE other = CreateFileW(Installed(L"notes.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(other);
  EXPECT_EQ(RunToExit(Installer(), L"-s --uninstall"), 0u);
  EXPECT_FALSE(Exists(Installed(L"Lumvex.exe")));
  EXPECT_FALSE(Exists(Installed(L"Caskel.exe")));
  EXPECT_TRUE(Exists(Installed(L"notes.txt")));
  // Left in place, it would keep the install folder alive through the uninstall in TearDown and
  // into later tests.
  DeleteFileW(Installed(L"notes.txt").c_str());
}

// A file where the install folder should be: nothing can be written there.
struct BlockedInstallFolder {
  // The file stays after the handle is closed and blocks the path until the destructor deletes it.
  // Creation fails if a real folder is already there or the parent is missing, so a test has to
  // check ok before relying on the block.
  BlockedInstallFolder() {
    HANDLE file = CreateFileW(InstallFolder().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ok = file != INVALID_HANDLE_VALUE;
    CloseHandle(file);
  }
  ~BlockedInstallFolder() { DeleteFileW(InstallFolder().c_str()); }
  bool ok = false;
};

// For a window of another process this reads the stored caption without sending a message. That is
// enough for box titles and static texts, but not for an edit control.
std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 511);
  return text;
}

// The static text of a message box.
std::wstring BoxText(HWND box) {
  std::wstring text;
  // The icon of a message box is a Static too, with no text, so the walk goes on to the first one
  // that has some.
  for (HWND child = GetWindow(box, GW_CHILD); child && text.empty(); child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t cls[32] = {};
    GetClassNameW(child, cls, 31);
    if (_wcsicmp(cls, L"Static") == 0) text = TextOf(child);
  }
  return text;
}

TEST_F(Installer_, SilentInstallIntoAnUnwritableFolderExitsWithOneAndNoBox) {
  BlockedInstallFolder blocked;
  ASSERT_TRUE(blocked.ok);
  Process p = Start(Installer(), L"-s");
  ASSERT_TRUE(p.handle);
  bool boxShown = false;
  WaitUntil(
      [&] {
        // Once set the flag stays set, so a box seen in one poll is reported even if it has closed
        // by the next.
        boxShown = boxShown || !WindowsOfClass(L"#32770", p.pid).empty();
        return WaitForSingleObject(p.handle, 0) == WAIT_OBJECT_0;
      },
      30000);
  EXPECT_FALSE(boxShown);
  // The loop above has already waited, so 0 ms is enough; a process still running would give
  // 0xFFFFFFFF and fail.
  EXPECT_EQ(ExitOf(p, 0), 1u);
  EXPECT_FALSE(ReadRawValue(L"Lumvex", kUserRunKey).found);
  EXPECT_TRUE(WindowsOfClass(L"OrvellaStubTool").empty());
}

TEST_F(Installer_, AFailedWindowInstallShowsTheErrorAndCanBeRetried) {
  Process p;
  HWND window = nullptr;
  {
    // The inner scope decides when the block ends: leaving it deletes the file, and the second
    // click then meets a path that can be created.
    BlockedInstallFolder blocked;
    ASSERT_TRUE(blocked.ok);
    p = Start(Installer());
    window = WaitForInstallerWindow(p.pid);
    ASSERT_TRUE(window);
    PostMessageW(window, WM_COMMAND, 204, 0);
    HWND box = WaitForBox(p.pid);
    ASSERT_TRUE(box);
    EXPECT_EQ(GetWindow(box, GW_OWNER), window);
    EXPECT_EQ(TextOf(box), L"Kestu");
    EXPECT_EQ(BoxText(box), L"Install failed: cannot write to the install folder. Check disk space or permissions.");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, 204)));  // while the first install is not finished
    Answer(box, IDOK);
    // The button comes back only after the box is answered, so this has to wait before the retry
    // can be posted.
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(GetDlgItem(window, 204)) != FALSE; }, 10000));
    EXPECT_TRUE(IsWindow(window));
  }
  PostMessageW(window, WM_COMMAND, 204, 0);  // the folder can be written now
  EXPECT_EQ(ExitOf(p), 0u);
  EXPECT_TRUE(Exists(Installed(L"Caskel.exe")));
  EXPECT_TRUE(WaitUntil(BothInstalledToolsRun, 20000));
}

TEST_F(Installer_, WindowUninstallButtonAsksRemovesAndKeepsTheWindow) {
  ASSERT_EQ(RunToExit(Installer(), L"-s"), 0u);
  Process p = Start(Installer());
  HWND window = WaitForInstallerWindow(p.pid);
  ASSERT_TRUE(window);
  PostMessageW(window, WM_COMMAND, 206, 0);
  HWND question = WaitForBox(p.pid);
  ASSERT_TRUE(question);
  // Owned by the installer window, unlike the question of an uninstall started with -u.
  EXPECT_EQ(GetWindow(question, GW_OWNER), window);
  Answer(question, IDYES);
  HWND done = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] {
        std::vector<HWND> boxes = WindowsOfClass(L"#32770", p.pid);
        done = boxes.empty() || boxes[0] == question ? nullptr : boxes[0];
        return done != nullptr && IsWindowVisible(done);
      },
      20000));
  EXPECT_EQ(GetWindow(done, GW_OWNER), window);
  EXPECT_EQ(BoxText(done), L"Lumvex + Caskel uninstalled.");
  EXPECT_FALSE(Exists(InstallFolder()));
  EXPECT_FALSE(ReadRawValue(L"Caskel", kUserRunKey).found);
  Answer(done, IDOK);
  // The closing box must be gone before the state of the window behind it is checked.
  EXPECT_TRUE(WaitUntil([&] { return WindowsOfClass(L"#32770", p.pid).empty(); }, 10000));
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, 204)));
  PostMessageW(window, WM_COMMAND, 205, 0);
  EXPECT_EQ(ExitOf(p), 0u);
  EXPECT_TRUE(WindowsOfClass(L"OrvellaStubTool").empty());  // nothing is started after an uninstall
}

TEST_F(Installer_, FailedFolderLookupExitsWithOneAndWritesNothing) {
  const wchar_t* shellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  RegValue saved = ReadRawValue(L"Local AppData", shellFolders);
  ASSERT_TRUE(saved.found);
  const wchar_t missing[] = L"C:\\no\\such\\folder";
  // sizeof covers the whole array with its NUL: 18 units, or 36 bytes. A pointer in place of the
  // array would give the wrong size.
  SetRawValue(L"Local AppData", REG_EXPAND_SZ, missing, sizeof(missing), shellFolders);
  DWORD silent = RunToExit(Installer(), L"/silent");
  DWORD uninstall = RunToExit(Installer(), L"-u -s");
  // Restored before any check and before TearDown, whose uninstall and later tests depend on the
  // real folder.
  RestoreValue(L"Local AppData", saved, shellFolders);
  EXPECT_EQ(silent, 1u);
  EXPECT_EQ(uninstall, 1u);
  // If a failed lookup were ignored, an empty base would turn the install path into
  // \Programs\Orvella at the root of the drive.
  EXPECT_FALSE(Exists(L"C:\\Programs"));
  EXPECT_FALSE(Exists(L"C:\\no"));
  EXPECT_FALSE(ReadRawValue(L"InstalledSha").found);
}

}  // namespace
