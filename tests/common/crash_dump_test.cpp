// Crash dumps of the test installer's forced fault, pruning, and the upload to a local endpoint.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/crash_dumps.h"
#include "common/hub.h"
#include "tests/support/test_registry.h"
#include "tests/support/win_process.h"

using namespace testsupport;

namespace {

std::wstring LocalAppData() {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

std::wstring Crashes() { return LocalAppData() + L"\\Orvella\\crashes"; }

// Lists plain files only: the attribute test also drops the "." and ".." entries. A folder that
// does not exist gives the same empty list as an empty one.
std::vector<std::wstring> ListFolder(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return names;
}

// RemoveDirectoryW takes only an empty folder, so the crash folder has to go before its parent,
// and a parent that still holds something else stays.
void EmptyCrashFolder(bool removeParent) {
  for (const std::wstring& name : ListFolder(Crashes())) DeleteFileW((Crashes() + L"\\" + name).c_str());
  if (removeParent) {
    RemoveDirectoryW(Crashes().c_str());
    RemoveDirectoryW((LocalAppData() + L"\\Orvella").c_str());
  }
}

// From 0 up, daysAfter2020 sets the last write time, which gives files made within moments of each
// other a clear order of age. The default -1 leaves the time of the write.
void WriteFileBytes(const std::wstring& path, const std::string& bytes, int daysAfter2020 = -1) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  if (daysAfter2020 >= 0) {
    SYSTEMTIME st = {2020, 1, 0, 1, 12, 0, 0, 0};
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    ULARGE_INTEGER t{{ft.dwLowDateTime, ft.dwHighDateTime}};
    // A FILETIME counts units of 100 ns, 864000000000 to the day: with 10 the file is dated 11
    // January 2020, noon UTC.
    t.QuadPart += uint64_t(daysAfter2020) * 864000000000ull;
    ft.dwLowDateTime = t.LowPart;
    ft.dwHighDateTime = t.HighPart;
    SetFileTime(f, nullptr, nullptr, &ft);
  }
  CloseHandle(f);
}

// The variable is set in this process for the child to inherit, and removed again with nullptr so
// that programs started later do not fault as well.
DWORD RunFaultingInstaller() {
  SetEnvironmentVariableW(L"ORVELLA_TEST_FAULT", L"1");
  DWORD code = RunToExit(BinFolder() + L"\\testinst\\Orvella.exe", L"", 60000);
  SetEnvironmentVariableW(L"ORVELLA_TEST_FAULT", nullptr);
  return code;
}

bool IsSetupDumpName(const std::wstring& name) {
  // Orvella-setup-YYYYMMDD-HHMMSS.dmp
  if (name.size() != 33 || name.compare(0, 14, L"Orvella-setup-") != 0 || name.compare(29, 4, L".dmp") != 0) return false;
  // The stamp fills indexes 14 to 28: eight digits, the dash at 22, six digits. The length test
  // comes first above because compare throws when its start lies past the end of a short name.
  for (size_t i = 14; i < 29; ++i) {
    if (i == 22 ? name[i] != L'-' : (name[i] < L'0' || name[i] > L'9')) return false;
  }
  return true;
}

TEST(CrashDump, ForcedFaultWritesAMinidumpIntoANewFolder) {
  EmptyCrashFolder(true);
  SYSTEMTIME before;
  GetLocalTime(&before);
  DWORD code = RunFaultingInstaller();
  // The process still ends with the exception's own code, so writing a dump does not hide the
  // fault from whoever waits for the exit.
  EXPECT_EQ(code, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
  std::vector<std::wstring> names = ListFolder(Crashes());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(IsSetupDumpName(names[0])) << names[0];
  wchar_t date[9];
  swprintf(date, 9, L"%04u%02u%02u", before.wYear, before.wMonth, before.wDay);
  EXPECT_EQ(names[0].substr(14, 8), date);
  std::string bytes = ReadBytes(Crashes() + L"\\" + names[0]);
  ASSERT_GT(bytes.size(), 32u);
  EXPECT_EQ(bytes.substr(0, 4), "MDMP");
}

TEST(CrashDump, ElevenOldDumpsAndANewOneLeaveTen) {
  EmptyCrashFolder(false);
  CreateDirectoryW((LocalAppData() + L"\\Orvella").c_str(), nullptr);
  CreateDirectoryW(Crashes().c_str(), nullptr);
  // old0 is the oldest, old10 the newest. The new dump makes twelve, so keeping ten costs old0 and
  // old1.
  for (int i = 0; i < 11; ++i) WriteFileBytes(Crashes() + L"\\old" + std::to_wstring(i) + L".dmp", "x", i);
  // Dated like old0, so pruning by age alone would take it; it has to survive because it is not a
  // .dmp file.
  WriteFileBytes(Crashes() + L"\\notes.txt", "not a dump", 0);
  RunFaultingInstaller();
  std::vector<std::wstring> names = ListFolder(Crashes());
  int dumps = 0;
  bool newDump = false;
  for (const std::wstring& n : names) {
    if (n.size() > 4 && n.compare(n.size() - 4, 4, L".dmp") == 0) ++dumps;
    newDump = newDump || IsSetupDumpName(n);
    EXPECT_NE(n, L"old0.dmp");
    EXPECT_NE(n, L"old1.dmp");
  }
  EXPECT_EQ(dumps, 10);
  EXPECT_TRUE(newDump);
  EXPECT_NE(std::find(names.begin(), names.end(), L"notes.txt"), names.end());
}

// One crash deletes at most 64 dumps, the oldest first.
TEST(CrashDump, OneCrashPrunesAtMostSixtyFourDumps) {
  EmptyCrashFolder(false);
  CreateDirectoryW((LocalAppData() + L"\\Orvella").c_str(), nullptr);
  CreateDirectoryW(Crashes().c_str(), nullptr);
  for (int i = 0; i < 80; ++i) WriteFileBytes(Crashes() + L"\\old" + std::to_wstring(i) + L".dmp", "x", i);
  RunFaultingInstaller();
  std::vector<std::wstring> names = ListFolder(Crashes());
  std::vector<std::wstring> expected;
  // 80 old dumps and the new one make 81. Coming down to ten would take 71 deletions, but the cap
  // of 64 ends with old63, which leaves old64 to old79 beside the new dump.
  for (int i = 64; i < 80; ++i) expected.push_back(L"old" + std::to_wstring(i) + L".dmp");
  std::vector<std::wstring> old;
  int fresh = 0;
  for (const std::wstring& n : names) {
    if (IsSetupDumpName(n)) ++fresh;
    else old.push_back(n);
  }
  // The folder search promises no order, and comparing vectors goes by position.
  std::sort(old.begin(), old.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(old, expected);
  EXPECT_EQ(fresh, 1);
  EmptyCrashFolder(false);
}

// Upload against the local endpoint started by the test fixture.
class CrashUpload : public ::testing::Test {
 protected:
  std::wstring Base(const wchar_t* path) {
    std::string port = ReadBytes(BinFolder() + L"\\uploadsrv\\port");
    return L"http://127.0.0.1:" + std::wstring(port.begin(), port.end()) + path;
  }
  // The log keeps growing from test to test, so a test notes its length before the upload and
  // looks only at what was added.
  std::string Requests() { return ReadBytes(BinFolder() + L"\\uploadsrv\\requests.log"); }
  void SetUrl(const std::wstring& url) {
    if (url.empty()) {
      DeleteValue(L"CrashUploadUrl");
    } else {
      SetString(L"CrashUploadUrl", url);
    }
  }
  // size includes the four signature bytes and must be at least 4, or the unsigned subtraction
  // wraps.
  void AddDump(const std::wstring& name, size_t size) {
    WriteFileBytes(Crashes() + L"\\" + name, std::string("MDMP") + std::string(size - 4, 'd'));
  }
  void SetUp() override {
    EmptyCrashFolder(false);
    CreateDirectoryW((LocalAppData() + L"\\Orvella").c_str(), nullptr);
    CreateDirectoryW(Crashes().c_str(), nullptr);
  }
  void TearDown() override {
    SetUrl(L"");
    EmptyCrashFolder(false);
  }
};

TEST_F(CrashUpload, WithoutAnAddressNothingIsSent) {
  AddDump(L"Orvella-bar-20260101-000000.dmp", 100);
  SetUrl(L"");
  std::string before = Requests();
  // Called directly and not on a thread of its own, the upload is over when this returns, so log
  // and folder can be checked at once.
  CrashUploadThread(nullptr);
  EXPECT_EQ(Requests(), before);
  EXPECT_EQ(ListFolder(Crashes()), std::vector<std::wstring>{L"Orvella-bar-20260101-000000.dmp"});
}

TEST_F(CrashUpload, SuccessDeletesAndSendsTheEncodedTag) {
  // Left as it is, the ampersand in this tag would begin another query parameter. The second file
  // has no dashes in its name and goes out with the tag unknown.
  AddDump(L"Orvella-a b&c-20260101-000000.dmp", 70000);  // more than two chunks
  AddDump(L"crash.dmp", 10);
  SetUrl(Base(L"/ok"));
  size_t before = Requests().size();
  CrashUploadThread(nullptr);
  std::string sent = Requests().substr(before);
  EXPECT_NE(sent.find("/ok?tag=a%20b%26c&ver=1.8.0 70000 application/octet-stream\n"), std::string::npos) << sent;
  EXPECT_NE(sent.find("/ok?tag=unknown&ver=1.8.0 10 application/octet-stream\n"), std::string::npos) << sent;
  EXPECT_TRUE(ListFolder(Crashes()).empty());
}

TEST_F(CrashUpload, AtMostThreePerRun) {
  for (int i = 0; i < 5; ++i) AddDump(L"Orvella-bar-2026010" + std::to_wstring(i) + L"-000000.dmp", 50);
  SetUrl(Base(L"/ok"));
  CrashUploadThread(nullptr);
  EXPECT_EQ(ListFolder(Crashes()).size(), 2u);
}

TEST_F(CrashUpload, FailureKeepsEveryDump) {
  for (int i = 0; i < 4; ++i) AddDump(L"Orvella-setup-2026010" + std::to_wstring(i) + L"-000000.dmp", 50);
  SetUrl(Base(L"/fail"));
  size_t before = Requests().size();
  CrashUploadThread(nullptr);
  std::string sent = Requests().substr(before);
  // The log has one line per request. All four dumps are tried, although a successful run stops
  // after three, so failures do not use up that limit.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), '\n'), 4) << sent;
  std::vector<std::wstring> names = ListFolder(Crashes());
  EXPECT_EQ(names.size(), 4u);
  for (const std::wstring& n : names) EXPECT_TRUE(IsSetupDumpName(n)) << n;  // no ".up" left behind
}

// A run that ended during an upload left its dump in flight: the next run sends it like any other.
TEST_F(CrashUpload, ADumpLeftInFlightIsSentByTheNextRun) {
  // Both dumps carry the tag bar; the sizes 60 and 70 tell their requests apart in the log.
  AddDump(L"Orvella-bar-20260102-000000.dmp.up", 60);
  AddDump(L"Orvella-bar-20260103-000000.dmp", 70);
  SetUrl(Base(L"/ok"));
  size_t before = Requests().size();
  CrashUploadThread(nullptr);
  std::string sent = Requests().substr(before);
  EXPECT_NE(sent.find("/ok?tag=bar&ver=1.8.0 60 application/octet-stream\n"), std::string::npos) << sent;
  EXPECT_NE(sent.find("/ok?tag=bar&ver=1.8.0 70 application/octet-stream\n"), std::string::npos) << sent;
  EXPECT_TRUE(ListFolder(Crashes()).empty());
}

DWORD WINAPI UploadRun(LPVOID) { return CrashUploadThread(nullptr); }

// An endpoint that takes the dump and never answers holds the upload only for its time-out; the dump
// returns to the queue.
TEST_F(CrashUpload, AnEndpointThatNeverAnswersGivesTheDumpBack) {
  // Set before the thread starts, because the upload uses this shared setting. The wait below
  // gives up after 120 s, long before the endpoint lets go, so only the shortened time-out can end
  // the run in time. The last line restores the defaults for later tests.
  CrashUploadTimeouts.http.receive = 1500;
  AddDump(L"Orvella-bar-20260104-000000.dmp", 80);
  SetUrl(Base(L"/stall"));
  HANDLE run = CreateThread(nullptr, 0, UploadRun, nullptr, 0, nullptr);
  ASSERT_TRUE(run);
  EXPECT_EQ(WaitForSingleObject(run, 120000), WAIT_OBJECT_0);  // the endpoint holds it for 600 s
  CloseHandle(run);
  EXPECT_EQ(ListFolder(Crashes()), std::vector<std::wstring>{L"Orvella-bar-20260104-000000.dmp"});
  CrashUploadTimeouts = CrashUploadBounds();
}

// Counts renames in the crash folder while `run` runs.
int RenamesDuring(const std::function<void()>& run) {
  HANDLE folder = CreateFileW(Crashes().c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  OVERLAPPED overlapped = {};
  overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  alignas(DWORD) static char buffer[65536];
  // Started before run, so that its changes are recorded. The single read completes with the first
  // batch of changes, so the result tells none from some but is no exact total.
  ReadDirectoryChangesW(folder, buffer, sizeof(buffer), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME, nullptr, &overlapped,
                        nullptr);
  run();
  int renames = 0;
  DWORD size = 0;
  if (WaitForSingleObject(overlapped.hEvent, 1000) == WAIT_OBJECT_0 &&
      GetOverlappedResult(folder, &overlapped, &size, FALSE)) {
    for (DWORD at = 0; at + sizeof(FILE_NOTIFY_INFORMATION) <= size;) {
      auto* info = reinterpret_cast<FILE_NOTIFY_INFORMATION*>(buffer + at);
      // The name filter also reports files created and deleted. A rename gives one record for the
      // old name and one for the new, so counting only the old one counts it once.
      renames += info->Action == FILE_ACTION_RENAMED_OLD_NAME;
      if (!info->NextEntryOffset) break;
      at += info->NextEntryOffset;
    }
  } else {
    // Nothing changed within the second. The cancelled read has to finish before the handles close
    // and overlapped goes out of scope, since its completion still writes there.
    CancelIo(folder);
    WaitForSingleObject(overlapped.hEvent, 1000);
  }
  CloseHandle(overlapped.hEvent);
  CloseHandle(folder);
  return renames;
}

TEST_F(CrashUpload, PlainHttpToAnotherHostIsRefusedOnceWithoutTouchingTheDumps) {
  Hub.exeFolder = BinFolder();
  Hub.logName = L"CrashUploadTest-Hub.log";
  Hub.logEnabled = true;
  std::wstring log = BinFolder() + L"\\CrashUploadTest-Hub.log";
  DeleteFileW(log.c_str());
  for (int i = 0; i < 2; ++i) AddDump(L"Orvella-bar-2026010" + std::to_wstring(i) + L"-000000.dmp", 50);

  SetUrl(L"http://crash.example/upload");
  // The host is not loopback and the address has no https. Zero renames show that the refusal
  // comes before a dump is marked as in flight with ".up".
  EXPECT_EQ(RenamesDuring([] { CrashUploadThread(nullptr); }), 0);
  std::string text = ReadBytes(log);
  EXPECT_NE(text.find("crash: refused upload address without https"), std::string::npos) << text;
  EXPECT_EQ(text.find("without https"), text.rfind("without https")) << text;  // one line for all dumps
  EXPECT_EQ(ListFolder(Crashes()).size(), 2u);

  // The watch sees the renames of an attempt that fails at the endpoint.
  SetUrl(Base(L"/fail"));
  EXPECT_GT(RenamesDuring([] { CrashUploadThread(nullptr); }), 0);
  EXPECT_EQ(ListFolder(Crashes()).size(), 2u);
  Hub.logEnabled = false;
  DeleteFileW(log.c_str());
}

}  // namespace
