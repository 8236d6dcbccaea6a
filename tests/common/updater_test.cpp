// The updater against the local update server: manifests, downloads, digests, the probe's rules.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/file_digest.h"
#include "common/hub.h"
#include "common/updater.h"
#include "common/utf.h"
#include "tests/support/test_registry.h"
#include "tests/support/win_process.h"

using namespace testsupport;

namespace {

const char kSha64[] = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

std::wstring ServerDir() { return BinFolder() + L"\\updatesrv"; }
std::wstring Port() {
  std::string text = ReadBytes(ServerDir() + L"\\port");
  return std::wstring(text.begin(), text.end());
}
std::wstring Address(const std::wstring& path) { return L"http://127.0.0.1:" + Port() + path; }

void Serve(const wchar_t* name, const std::string& bytes) {
  std::wstring path = ServerDir() + L"\\files\\" + name;
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
}

uint64_t Now() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

std::wstring LogPath() { return BinFolder() + L"\\UpdaterTest-Hub.log"; }
std::string Log() { return ReadBytes(LogPath()); }

std::string PayloadBytes() { return ReadBytes(BinFolder() + L"\\update_payload.exe"); }
std::string PayloadSha() { return WideToUtf8(FileDigestOfPath(BinFolder() + L"\\update_payload.exe")); }
std::wstring Downloaded() { return UpdateFolder() + L"\\Orvella.exe"; }
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Points UpdateUrl at a manifest served under the name.
void Manifest(const wchar_t* name, const std::string& text) {
  Serve(name, text);
  SetString(L"UpdateUrl", Address(std::wstring(L"/files/") + name));
}

std::string Offer(const std::string& version, const std::string& url, const std::string& sha) {
  return "version=" + version + "\nurl=" + url + "\nsha256=" + sha + "\nnotes=n\n";
}
std::string Url(const wchar_t* path) { return WideToUtf8(Address(path)); }

class Updater : public ::testing::Test {
 protected:
  void SetUp() override {
    Hub.exeFolder = BinFolder();
    Hub.logName = L"UpdaterTest-Hub.log";
    Hub.logEnabled = true;
    DeleteFileW(LogPath().c_str());
    SetString(L"InstalledSha", L"ABCDEF");
    DeleteValue(L"LastUpdateCheck");
  }
  void TearDown() override {
    DeleteValue(L"UpdateUrl");
    DeleteValue(L"InstalledSha");
    DeleteValue(L"LastUpdateCheck");
    UpdateTimeouts = UpdateHttpTimeouts();
    UpdateDownloadLimit = kUpdateDownloadLimit;
  }
};

TEST_F(Updater, CheckResults) {
  struct Case {
    const char* manifest;
    UpdateCheckResult result;
    const char* logLine;
  };
  const Case cases[] = {
      {"version=2.0\nurl=https://h/x.exe\nsha256=ab cd ef\n", UpdateUpToDate, "update: up to date (1.8.0)"},
      {"version=2.0\r\nurl=https://h/x.exe\r\n", UpdateUpToDate, "update: up to date (1.8.0)"},
      {"version=1.0\nurl=https://h/x.exe\nsha256=abcdee\n", UpdateFound, "update: found 1.0 (sha ABCDEE)"},
      {"version =2.0\nurl=https://h/x.exe\nsha256=01\n", UpdateCheckUnreadable, "update: manifest missing version/url"},
      {"", UpdateCheckUnreadable, "update: manifest empty/unreachable"},
  };
  for (const Case& c : cases) {
    DeleteFileW(LogPath().c_str());
    Manifest(L"m.txt", c.manifest);
    EXPECT_EQ(CheckUpdateManifest(), c.result) << c.manifest;
    EXPECT_NE(Log().find(c.logLine), std::string::npos) << c.manifest << Log();
  }
  EXPECT_TRUE(GetReadyUpdateVersion().empty());  // found, not downloaded

  SetString(L"UpdateUrl", Address(L"/files/missing.txt"));  // 404 page
  EXPECT_EQ(CheckUpdateManifest(), UpdateCheckUnreadable);

  // Plain HTTP to another host is refused before any connection.
  SetString(L"UpdateUrl", L"http://updates.example/update/manifest.txt");
  EXPECT_EQ(CheckUpdateManifest(), UpdateCheckFailed);
  EXPECT_NE(Log().find("update: refused address without https"), std::string::npos);

  // An empty text in UpdateUrl does not replace the built-in address (empty in this build).
  SetRawValue(L"UpdateUrl", REG_SZ, L"\0\0", 4);
  EXPECT_EQ(CheckUpdateManifest(), UpdateNoUrl);
}

// A manifest over the size limit is not trusted, whether its length is announced or not, even when its
// first lines make a whole offer.
TEST_F(Updater, AManifestOverItsLimitIsRefused) {
  std::string body = "version=early\nurl=https://h/x.exe\nsha256=01\n";
  while (body.size() < 70 * 1024) body += "pad=" + std::string(60, 'x') + "\n";
  Serve(L"big.txt", body);
  for (const wchar_t* path : {L"/files/big.txt", L"/unsized/big.txt"}) {
    DeleteFileW(LogPath().c_str());
    SetString(L"UpdateUrl", Address(path));
    EXPECT_EQ(CheckUpdateManifest(), UpdateCheckUnreadable) << WideToUtf8(path);
    EXPECT_NE(Log().find("update: manifest over 65536 bytes, not trusted"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("update: found"), std::string::npos) << Log();
  }
  // One at the limit is read whole.
  body.resize(65536 - 13);
  body += "\nversion=9.1\n";
  ASSERT_EQ(body.size(), 65536u);
  Manifest(L"full.txt", body);
  EXPECT_EQ(CheckUpdateManifest(), UpdateFound);
  EXPECT_NE(Log().find("update: found 9.1"), std::string::npos) << Log();
}

// Answers that hold no manifest: the server answered, so the check does not call it unreachable.
TEST_F(Updater, BadAnswersAreUnreadableNotUnreachable) {
  Serve(L"junk.txt", "<html><body>Welcome</body></html>");
  struct Case {
    const wchar_t* path;
    const char* logLine;
  };
  const Case cases[] = {
      {L"/files/junk.txt", "update: manifest missing version/url"},
      {L"/files/missing.txt", "update: manifest answer status 404"},
      {L"/loop", "update: too many redirects"},
      {L"/unsized/empty.txt", "update: manifest empty/unreachable"},
  };
  Serve(L"empty.txt", "");
  for (const Case& c : cases) {
    DeleteFileW(LogPath().c_str());
    SetString(L"UpdateUrl", Address(c.path));
    EXPECT_EQ(CheckUpdateManifest(), UpdateCheckUnreadable) << WideToUtf8(c.path);
    EXPECT_NE(Log().find(c.logLine), std::string::npos) << WideToUtf8(c.path) << Log();
  }
}

// A server that sends its whole answer one byte every 5 s (some 470 s) restarts WinHTTP's time-outs with
// every byte, where they are longer than that: neither the manifest check nor the download waits past
// its deadline.
TEST_F(Updater, AServerTricklingItsHeadersIsGivenUpAtTheDeadline) {
  UpdateTimeouts.manifest = 8000;
  SetString(L"UpdateUrl", Address(L"/slowheaders"));
  ULONGLONG start = GetTickCount64();
  EXPECT_EQ(CheckUpdateManifest(), UpdateCheckFailed);
  EXPECT_LT(GetTickCount64() - start, 120000u);  // far from the server's own end
  EXPECT_NE(Log().find("update: no response by the deadline"), std::string::npos) << Log();

  UpdateTimeouts.total = 8000;
  Manifest(L"slow-headers.txt", Offer("9.2", Url(L"/slowheaders/setup.exe"), PayloadSha()));
  ASSERT_EQ(CheckUpdateManifest(), UpdateFound);
  DeleteFileW(LogPath().c_str());
  start = GetTickCount64();
  EXPECT_EQ(DownloadUpdate(), UpdateDownloadFailed);
  EXPECT_LT(GetTickCount64() - start, 120000u);
  EXPECT_NE(Log().find("update: download past its deadline"), std::string::npos) << Log();
  EXPECT_FALSE(Exists(Downloaded()));
  // The check given up leaves the next one free to run.
  Manifest(L"next.txt", Offer("9.3", Url(L"/files/setup.exe"), PayloadSha()));
  EXPECT_EQ(CheckUpdateManifest(), UpdateFound);
}

TEST_F(Updater, StalledServerEndsByTimeOut) {
  // The server accepts and never answers (for 60 s): the wait for its response ends at the receive
  // time-out, long before the manifest's or the download's whole bound.
  UpdateTimeouts.receive = 1500;
  SetString(L"UpdateUrl", Address(L"/stall"));
  EXPECT_EQ(CheckUpdateManifest(), UpdateCheckFailed);
  EXPECT_NE(Log().find("update: no response within 1500 ms"), std::string::npos) << Log();
  EXPECT_NE(Log().find("update: manifest empty/unreachable"), std::string::npos) << Log();
  EXPECT_FALSE(UpdateProbeRunning());

  // So does a download from such a server.
  Manifest(L"stalled.txt", Offer("6.3", Url(L"/stall/setup.exe"), PayloadSha()));
  ASSERT_EQ(CheckUpdateManifest(), UpdateFound);
  DeleteFileW(LogPath().c_str());
  EXPECT_EQ(DownloadUpdate(), UpdateDownloadFailed);
  EXPECT_NE(Log().find("update: no response within 1500 ms"), std::string::npos) << Log();

  // The whole manifest fetch has a bound of its own, shorter than a download's.
  UpdateTimeouts.receive = 60000;
  UpdateTimeouts.manifest = 1500;
  SetString(L"UpdateUrl", Address(L"/stall"));
  EXPECT_EQ(CheckUpdateManifest(), UpdateCheckFailed);
  EXPECT_NE(Log().find("update: no response by the deadline"), std::string::npos) << Log();
}

TEST_F(Updater, StalledServerEndsWithinTheShippedTimeOuts) {
  // With the shipped time-outs, before the server gives up after 60 s.
  SetString(L"UpdateUrl", Address(L"/stall"));
  EXPECT_EQ(CheckUpdateManifest(), UpdateCheckFailed);
  EXPECT_NE(Log().find("update: no response within 30000 ms"), std::string::npos) << Log();
}

TEST_F(Updater, CutBodiesAreNetworkFailures) {
  Serve(L"setup.exe", PayloadBytes());
  const std::string size = std::to_string(PayloadBytes().size());
  // A download whose server stops sending part-way (held open, or closed short of its Content-Length)
  // is never hashed.
  UpdateTimeouts.receive = 1500;
  struct Case {
    const wchar_t* path;
    std::string logLine;
  };
  Serve(L"ten.bin", "0123456789");
  const Case downloads[] = {
      {L"/halt/setup.exe?after=1000", "update: download cut off at 1000 of " + size + " bytes"},
      {L"/trickle/ten.bin?claim=20", "update: download cut off at 10 of 20 bytes"},
  };
  for (const Case& c : downloads) {
    Manifest(L"cut.txt", Offer("8.0", Url(c.path), PayloadSha()));
    ASSERT_EQ(CheckUpdateManifest(), UpdateFound);
    DeleteFileW(LogPath().c_str());
    EXPECT_EQ(DownloadUpdate(), UpdateDownloadCut) << WideToUtf8(c.path);
    EXPECT_NE(Log().find(c.logLine), std::string::npos) << Log();
    EXPECT_EQ(Log().find("update: sha mismatch"), std::string::npos) << Log();
    EXPECT_FALSE(Exists(Downloaded()));
  }
  // A body without a length that the server ends by closing is whole: it is hashed.
  Manifest(L"whole.txt", Offer("8.0", Url(L"/trickle/ten.bin"), PayloadSha()));
  ASSERT_EQ(CheckUpdateManifest(), UpdateFound);
  DeleteFileW(LogPath().c_str());
  EXPECT_EQ(DownloadUpdate(), UpdateVerifyFailed) << Log();
  EXPECT_NE(Log().find("update: sha mismatch"), std::string::npos) << Log();

  // A manifest cut after its first 30 bytes is not parsed (its url would end in the middle).
  const std::string manifest = Offer("8.1", Url(L"/files/setup.exe"), PayloadSha());
  Serve(L"cut-manifest.txt", manifest);
  DeleteFileW(LogPath().c_str());
  SetString(L"UpdateUrl", Address(L"/halt/cut-manifest.txt?after=30"));
  EXPECT_EQ(CheckUpdateManifest(), UpdateCheckCut);
  EXPECT_NE(Log().find("update: manifest cut off at 30 of " + std::to_string(manifest.size()) + " bytes"),
            std::string::npos)
      << Log();
  EXPECT_EQ(Log().find("update: found"), std::string::npos) << Log();
}

TEST_F(Updater, RedirectsStayOnTheSameHost) {
  const std::string offer = "version=5.0\nurl=https://h/x.exe\nsha256=01\n";
  Serve(L"m.txt", offer);
  // Followed on the same host; refused to another name of the loopback and to a plain-HTTP host.
  struct Case {
    std::wstring to;
    UpdateCheckResult result;
  };
  const Case cases[] = {
      {L"/files/m.txt", UpdateFound},
      {L"http://localhost:" + Port() + L"/files/m.txt", UpdateCheckFailed},
      {L"http://updates.example/files/m.txt", UpdateCheckFailed},
  };
  for (const Case& c : cases) {
    DeleteFileW(LogPath().c_str());
    SetString(L"UpdateUrl", Address(L"/redirect?to=" + c.to));
    EXPECT_EQ(CheckUpdateManifest(), c.result) << WideToUtf8(c.to) << Log();
    if (c.result == UpdateCheckFailed) {
      EXPECT_NE(Log().find("update: refused redirect to " + WideToUtf8(c.to)), std::string::npos) << Log();
    }
  }

  // The download follows the same rule.
  Serve(L"setup.exe", PayloadBytes());
  Manifest(L"moved.txt", Offer("5.1", Url(L"/redirect?to=http://localhost:") + WideToUtf8(Port()) + "/files/setup.exe",
                               PayloadSha()));
  ASSERT_EQ(CheckUpdateManifest(), UpdateFound);
  EXPECT_EQ(DownloadUpdate(), UpdateDownloadFailed);
  EXPECT_FALSE(Exists(Downloaded()));
  Manifest(L"here.txt", Offer("5.2", Url(L"/redirect?to=/files/setup.exe"), PayloadSha()));
  ASSERT_EQ(CheckUpdateManifest(), UpdateFound);
  EXPECT_EQ(DownloadUpdate(), UpdateReady) << Log();
}

TEST_F(Updater, DownloadsHaveASizeLimitAndADeadline) {
  Serve(L"setup.exe", PayloadBytes());
  Manifest(L"big.txt", Offer("6.0", Url(L"/files/setup.exe"), PayloadSha()));
  ASSERT_EQ(CheckUpdateManifest(), UpdateFound);
  UpdateDownloadLimit = PayloadBytes().size() - 1;
  EXPECT_EQ(DownloadUpdate(), UpdateDownloadFailed);
  EXPECT_NE(Log().find("update: download of " + std::to_string(PayloadBytes().size()) + " bytes over the limit"),
            std::string::npos)
      << Log();
  EXPECT_FALSE(Exists(Downloaded()));
  // Without an announced length the bytes received count.
  Serve(L"ten.bin", "0123456789");
  UpdateDownloadLimit = 5;
  Manifest(L"unannounced.txt", Offer("6.0", Url(L"/trickle/ten.bin"), PayloadSha()));
  ASSERT_EQ(CheckUpdateManifest(), UpdateFound);
  EXPECT_EQ(DownloadUpdate(), UpdateDownloadFailed);
  EXPECT_NE(Log().find("update: download over the limit"), std::string::npos) << Log();
  EXPECT_FALSE(Exists(Downloaded()));
  UpdateDownloadLimit = kUpdateDownloadLimit;

  // A length announced over the limit fails before anything is written.
  Manifest(L"claim.txt", Offer("6.1", Url(L"/trickle/setup.exe?claim=500000000"), PayloadSha()));
  ASSERT_EQ(CheckUpdateManifest(), UpdateFound);
  EXPECT_EQ(DownloadUpdate(), UpdateDownloadFailed);
  EXPECT_NE(Log().find("update: download of 500000000 bytes over the limit"), std::string::npos) << Log();
  EXPECT_FALSE(Exists(Downloaded()));

  // A server that sends a byte now and then is given up at the deadline of the whole download.
  UpdateTimeouts.total = 1500;
  Manifest(L"slow.txt", Offer("6.2", Url(L"/trickle/setup.exe"), PayloadSha()));
  ASSERT_EQ(CheckUpdateManifest(), UpdateFound);
  EXPECT_EQ(DownloadUpdate(), UpdateDownloadFailed);
  EXPECT_NE(Log().find("update: download past its deadline"), std::string::npos) << Log();
  EXPECT_FALSE(Exists(Downloaded()));

  // A manifest that trickles in is cut off at its deadline: the server answered, so the connection
  // broke off part-way.
  UpdateTimeouts.manifest = 1500;
  Serve(L"slow-manifest.txt", "version=7.0\nurl=https://h/x.exe\nsha256=01\n" + std::string(40, '#'));
  SetString(L"UpdateUrl", Address(L"/trickle/slow-manifest.txt"));
  DeleteFileW(LogPath().c_str());
  EXPECT_EQ(CheckUpdateManifest(), UpdateCheckCut);
  EXPECT_NE(Log().find("update: manifest past its deadline"), std::string::npos) << Log();
  EXPECT_NE(Log().find("update: manifest cut off after "), std::string::npos) << Log();
  EXPECT_EQ(Log().find("update: found"), std::string::npos) << Log();
}

TEST_F(Updater, DownloadVerifiesTheDigestAndStartsTheInstaller) {
  Serve(L"setup.exe", PayloadBytes());
  // A wrong digest deletes the download.
  Manifest(L"bad.txt", Offer("3.0", Url(L"/files/setup.exe"), kSha64));
  ASSERT_EQ(CheckUpdateManifest(), UpdateFound);
  EXPECT_EQ(DownloadUpdate(), UpdateVerifyFailed);
  EXPECT_FALSE(Exists(Downloaded()));
  EXPECT_NE(Log().find("update: sha mismatch want=0123456789ABCDEF"), std::string::npos) << Log();
  EXPECT_TRUE(GetReadyUpdateVersion().empty());

  // A 404 download fails.
  Manifest(L"gone.txt", Offer("3.0", Url(L"/files/none.exe"), PayloadSha()));
  ASSERT_EQ(CheckUpdateManifest(), UpdateFound);
  EXPECT_EQ(DownloadUpdate(), UpdateDownloadFailed);

  // The good one lands under our own name, whatever the address's last segment says.
  Manifest(L"good.txt", Offer("3.1", Url(L"/files/setup.exe?name=..\\..\\evil.exe"), PayloadSha()));
  ASSERT_EQ(CheckUpdateManifest(), UpdateFound);
  ASSERT_EQ(DownloadUpdate(), UpdateReady);
  EXPECT_EQ(GetReadyUpdateVersion(), L"3.1");
  EXPECT_EQ(ReadBytes(Downloaded()), PayloadBytes());

  std::wstring marker = UpdateFolder() + L"\\payload-ran.txt";
  DeleteFileW(marker.c_str());
  ASSERT_TRUE(LaunchReadyUpdate());
  EXPECT_TRUE(WaitUntil([&] { return Exists(marker); }, 10000));

  // A file changed after the download is not started, and is removed.
  Sleep(300);
  std::string changed = PayloadBytes();
  changed[changed.size() - 1] ^= 1;
  HANDLE f = CreateFileW(Downloaded().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(f, changed.data(), static_cast<DWORD>(changed.size()), &written, nullptr);
  CloseHandle(f);
  EXPECT_FALSE(LaunchReadyUpdate());
  EXPECT_FALSE(Exists(Downloaded()));
}

void WaitForProbe() { ASSERT_TRUE(WaitUntil([] { return !UpdateProbeRunning(); }, 20000)); }

TEST_F(Updater, SilentProbeThrottleAndMutex) {
  Manifest(L"same.txt", "version=2.0\nurl=https://h/x.exe\nsha256=ABCDEF\n");
  const uint64_t day = 864000000000ull, minute = 600000000ull;

  SetQword(L"LastUpdateCheck", Now() - day + minute);  // 23:59 ago
  StartUpdateProbeOnce(true);
  WaitForProbe();
  EXPECT_NE(Log().find("update: shared check still fresh, skip"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("update: up to date"), std::string::npos);

  uint64_t stale = Now() - day;  // 24:00 ago
  SetQword(L"LastUpdateCheck", stale);
  StartUpdateProbeOnce(true);
  WaitForProbe();
  EXPECT_NE(Log().find("update: up to date (1.8.0)"), std::string::npos) << Log();
  EXPECT_GT(ReadQword(L"LastUpdateCheck"), stale);

  // Another process holding the mutex: this silent probe defers.
  DeleteValue(L"LastUpdateCheck");
  HANDLE held = CreateMutexW(nullptr, TRUE, L"OrvellaUpdateProbe");
  DeleteFileW(LogPath().c_str());
  StartUpdateProbeOnce(true);
  WaitForProbe();
  EXPECT_NE(Log().find("update: another exe is probing, defer to it"), std::string::npos) << Log();
  ReleaseMutex(held);
  CloseHandle(held);

  // A failed silent check leaves LastUpdateCheck alone.
  SetString(L"UpdateUrl", Address(L"/files/missing.txt"));
  StartUpdateProbeOnce(true);
  WaitForProbe();
  EXPECT_EQ(ReadQword(L"LastUpdateCheck"), 0u);
}

// The text of the box or question window of this process titled "Orvella", then closes it with `command`.
std::wstring AnswerWindow(const wchar_t* className, int textId, WPARAM command) {
  HWND window = nullptr;
  WaitUntil(
      [&] {
        window = FindWindowW(className, L"Orvella");
        DWORD pid = 0;
        if (window) GetWindowThreadProcessId(window, &pid);
        return window && pid == GetCurrentProcessId() && IsWindowVisible(window);
      },
      15000);
  if (!window) return L"<none>";
  wchar_t text[512] = {};
  GetDlgItemTextW(window, textId, text, 512);
  PostMessageW(window, WM_COMMAND, command, 0);
  return text;
}

TEST_F(Updater, ManualCheckOfAStalledOrCutServerSaysSo) {
  UpdateTimeouts.receive = 1500;
  SetString(L"UpdateUrl", Address(L"/stall"));
  StartUpdateProbeOnce(false);
  EXPECT_EQ(AnswerWindow(L"#32770", 0xFFFF, IDOK), L"Cannot reach the update service. Check your network and try again.");
  WaitForProbe();

  // An error page, in place of a manifest.
  SetString(L"UpdateUrl", Address(L"/files/missing.txt"));
  StartUpdateProbeOnce(false);
  EXPECT_EQ(AnswerWindow(L"#32770", 0xFFFF, IDOK), L"The update service's answer could not be read. Try again later.");
  WaitForProbe();

  // A manifest trickling in a byte at a time until the manifest's bound.
  UpdateTimeouts.manifest = 1500;
  Serve(L"slow-manifest.txt", Offer("8.1", Url(L"/files/setup.exe"), PayloadSha()));
  SetString(L"UpdateUrl", Address(L"/trickle/slow-manifest.txt"));
  StartUpdateProbeOnce(false);
  EXPECT_EQ(AnswerWindow(L"#32770", 0xFFFF, IDOK),
            L"The connection to the update service broke off part-way. Check your network and try again.");
  WaitForProbe();
  UpdateTimeouts.manifest = UpdateHttpTimeouts().manifest;

  // The next check runs: a manifest cut part-way has a box of its own.
  Serve(L"cut-manifest.txt", Offer("8.2", Url(L"/files/setup.exe"), PayloadSha()));
  SetString(L"UpdateUrl", Address(L"/halt/cut-manifest.txt?after=30"));
  StartUpdateProbeOnce(false);
  EXPECT_EQ(AnswerWindow(L"#32770", 0xFFFF, IDOK),
            L"The connection to the update service broke off part-way. Check your network and try again.");
  WaitForProbe();

  // And so has a download cut part-way.
  Serve(L"setup.exe", PayloadBytes());
  Manifest(L"offer.txt", Offer("8.3", Url(L"/halt/setup.exe?after=1000"), PayloadSha()));
  StartUpdateProbeOnce(false);
  EXPECT_EQ(AnswerWindow(L"OrvellaUpdateAsk", 2, IDYES), L"New version 8.3 found. Download and install now?");
  EXPECT_EQ(AnswerWindow(L"#32770", 0xFFFF, IDOK),
            L"The connection to the update service broke off part-way. Check your network and try again.");
  WaitForProbe();
  EXPECT_FALSE(Exists(Downloaded()));
}

TEST_F(Updater, ManualCheckWhileAProbeRunsSaysSo) {
  // The silent probe of a start waits on a server that never answers; a manual check meanwhile says that
  // a check runs, and makes no request of its own.
  UpdateTimeouts.receive = 8000;
  SetString(L"UpdateUrl", Address(L"/stall?silent"));
  StartUpdateProbeOnce(true);
  auto requests = [] {
    std::string log = ReadBytes(ServerDir() + L"\\requests.log");
    int n = 0;
    for (size_t at = log.find("/stall?silent"); at != std::string::npos; at = log.find("/stall?silent", at + 1)) ++n;
    return n;
  };
  ASSERT_TRUE(WaitUntil([&] { return requests() == 1; }, 15000));
  StartUpdateProbeOnce(false);
  EXPECT_EQ(AnswerWindow(L"#32770", 0xFFFF, IDOK), L"An update check is already running. Please wait for its result.");
  EXPECT_NE(Log().find("update: a check is already running"), std::string::npos) << Log();
  WaitForProbe();
  EXPECT_NE(Log().find("update: no response within 8000 ms"), std::string::npos) << Log();
  EXPECT_EQ(FindWindowW(L"#32770", L"Orvella"), nullptr);  // the silent probe shows nothing
  EXPECT_EQ(requests(), 1);

  // Once it ended, the next manual check runs.
  Manifest(L"same.txt", "version=2.0\nurl=https://h/x.exe\nsha256=ABCDEF\n");
  StartUpdateProbeOnce(false);
  EXPECT_EQ(AnswerWindow(L"#32770", 0xFFFF, IDOK), L"You are up to date (Kestu 1.8.0).");
  WaitForProbe();
}

TEST_F(Updater, ManualProbeAsksAndInstalls) {
  SetString(L"UpdateUrl", Address(L"/files/missing.txt"));
  StartUpdateProbeOnce(false);
  EXPECT_EQ(AnswerWindow(L"#32770", 0xFFFF, IDOK), L"The update service's answer could not be read. Try again later.");
  WaitForProbe();

  // A manual check ignores the throttle.
  Manifest(L"same.txt", "version=2.0\nurl=https://h/x.exe\nsha256=ABCDEF\n");
  SetQword(L"LastUpdateCheck", Now());
  StartUpdateProbeOnce(false);
  EXPECT_EQ(AnswerWindow(L"#32770", 0xFFFF, IDOK), L"You are up to date (Kestu 1.8.0).");
  WaitForProbe();

  Serve(L"setup.exe", PayloadBytes());
  Manifest(L"offer.txt", Offer("4.0", Url(L"/files/setup.exe"), PayloadSha()));
  StartUpdateProbeOnce(false);
  EXPECT_EQ(AnswerWindow(L"OrvellaUpdateAsk", 2, IDNO), L"New version 4.0 found. Download and install now?");
  WaitForProbe();
  EXPECT_FALSE(Exists(Downloaded()));

  std::wstring marker = UpdateFolder() + L"\\payload-ran.txt";
  DeleteFileW(marker.c_str());
  DeleteValue(L"LastUpdateCheck");
  StartUpdateProbeOnce(true);  // a found update is offered by a silent probe too
  EXPECT_EQ(AnswerWindow(L"OrvellaUpdateAsk", 2, IDYES), L"New version 4.0 found. Download and install now?");
  WaitForProbe();
  EXPECT_TRUE(WaitUntil([&] { return Exists(marker); }, 10000));
  EXPECT_EQ(GetReadyUpdateVersion(), L"4.0");
}

}  // namespace
