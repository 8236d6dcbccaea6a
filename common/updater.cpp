/*
 * Runs the update from check to installer start on a background thread. StartUpdateProbeOnce
 * admits one probe at a time through ProbeBusy, and RunProbe then goes through
 * CheckUpdateManifest, the question window, DownloadUpdate and LaunchReadyUpdate in that order.
 * These steps hand over their result through Pending: the check publishes a record, the download
 * publishes a copy marked as downloaded, and the launch refuses a record without that mark.
 * Network work runs under RunWithinDeadline on shared fetch objects, so a fetch that its caller
 * gave up can still end late without touching freed memory.
 */
#include "common/updater.h"

#include <shlobj.h>
#include <winhttp.h>

#include <atomic>
#include <memory>
#include <cwchar>

#include "common/command_line_quote.h"
#include "common/file_digest.h"
#include "common/http_request.h"
#include "common/hub.h"
#include "common/settings_registry.h"
#include "common/ui_strings.h"
#include "common/write_whole.h"

#ifndef ORVELLA_UPDATE_MANIFEST_URL
#define ORVELLA_UPDATE_MANIFEST_URL L""
#endif

// SendGet and the deadline calculations read these values on the probe thread without a lock, so
// change them before a probe starts.
UpdateHttpTimeouts UpdateTimeouts;
uint64_t UpdateDownloadLimit = kUpdateDownloadLimit;

namespace {

const wchar_t kDefaultManifestUrl[] = ORVELLA_UPDATE_MANIFEST_URL;
const wchar_t kVersion[] = L"1.8.0";
// The download is always stored under this name in the update folder, whatever the address says.
const wchar_t kDownloadName[] = L"Orvella.exe";

// The last found update. The probe thread publishes a new record and never changes a published one, so
// the main thread reads it without a lock; replaced records are kept, as a reader may still hold one.
struct PendingUpdate {
  std::wstring version;
  std::wstring url;
  // Kept as the manifest wrote it; the digest comparisons normalise it.
  std::wstring sha256;
  std::wstring notes;
  // Set by DownloadUpdate once the file's digest matched; `path` has a value only from then on.
  bool downloaded = false;
  std::wstring path;
};
std::atomic<const PendingUpdate*> Pending{nullptr};
// Stays 1 from the start of a probe until its thread is done, so the question window and the
// download count as part of the probe.
std::atomic<int> ProbeBusy{0};

// The release store pairs with the acquire load in CurrentPending: a reader that sees the new
// pointer also sees the record's fields filled in.
void Publish(const PendingUpdate& record) { Pending.store(new PendingUpdate(record), std::memory_order_release); }

const PendingUpdate* CurrentPending() { return Pending.load(std::memory_order_acquire); }

// GET of the address up to the received response, by `deadline`. Nothing is logged once `quiet` is set:
// a request given up by its caller may still end late.
HttpOpenResult SendGet(const std::wstring& address, uint64_t deadline, HttpHandles* http,
                       const std::atomic<bool>& quiet) {
  HttpTimeouts timeouts = {UpdateTimeouts.resolve, UpdateTimeouts.connect, UpdateTimeouts.send, UpdateTimeouts.receive};
  // Armed before the send, because SendHttpGet already spends time that the deadline has to bound.
  ArmHttpDeadline(http, deadline);
  std::wstring refused;
  HttpOpenResult opened = SendHttpGet(address, timeouts, http, &refused);
  // Tested after the blocking call, as the caller may have given up while it ran.
  if (quiet) return opened;
  if (opened == HttpAddressRefused) HubLog(L"update: refused address without https");
  if (opened == HttpRedirectRefused) HubLog(L"update: refused redirect to %ls", refused.c_str());
  if (opened == HttpTooManyRedirects) HubLog(L"update: too many redirects");
  if (opened == HttpPastDeadline) HubLog(L"update: no response by the deadline");
  if (opened == HttpNoResponse) HubLog(L"update: no response within %d ms", UpdateTimeouts.receive);
  return opened;
}

// Deadlines are in milliseconds since system start, so a change of the clock does not move them. A
// zero or negative time gives a deadline that is already due.
uint64_t DeadlineIn(int ms) { return GetTickCount64() + static_cast<uint64_t>(ms > 0 ? ms : 0); }

std::wstring ManifestAddress() {
  std::wstring stored = ReadSettingString(L"UpdateUrl");
  return stored.empty() ? std::wstring(kDefaultManifestUrl) : stored;
}

// Joins the two 32-bit halves into one count of 100-ns units in UTC, the unit
// UpdateCheckStillFresh works in.
uint64_t NowUtc() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

bool ReadLastCheck(uint64_t* value) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  uint64_t data = 0;
  DWORD type = 0, size = sizeof(data);
  LONG result = RegQueryValueExW(key, L"LastUpdateCheck", nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
  RegCloseKey(key);
  // A value of another type or size counts as no stored check, and the caller's variable stays as
  // it was.
  if (result != ERROR_SUCCESS || type != REG_QWORD || size != sizeof(data)) return false;
  *value = data;
  return true;
}

// A failure is ignored and leaves the earlier time in place, which at worst leads to an additional
// check.
void WriteLastCheck() {
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return;
  }
  uint64_t now = NowUtc();
  RegSetValueExW(key, L"LastUpdateCheck", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&now), sizeof(now));
  RegCloseKey(key);
}

void Box(const wchar_t* text, UINT icon) { MessageBoxW(nullptr, text, L"Orvella", icon); }

// The question window of a found update.
struct UpdateAskState {
  const wchar_t* question = nullptr;
  // Starts as No, so a window that ends in any way other than Yes installs nothing.
  int answer = IDNO;
  // Owned by AskToInstall; the window procedure only hands it to the controls.
  HFONT font = nullptr;
  float scale = 1.0f;
};

// Rounds to the nearest pixel for values that are not negative: 30 at scale 1.25 is 37.5 and
// becomes 38.
int Scaled(int v, float scale) { return static_cast<int>(v * scale + 0.5f); }

LRESULT CALLBACK UpdateAskWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null for the messages that arrive before WM_CREATE has stored the pointer, hence the null
  // tests below.
  auto* state = reinterpret_cast<UpdateAskState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_CREATE: {
      state = static_cast<UpdateAskState*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      // The state lives on the stack of AskToInstall, which runs the message loop and so outlasts
      // normal use of the window.
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
      float s = state->scale;
      HINSTANCE instance = GetModuleHandleW(nullptr);
      HWND text = CreateWindowExW(0, L"STATIC", state->question, WS_CHILD | WS_VISIBLE, Scaled(24, s), Scaled(26, s),
                                  Scaled(360, s), Scaled(56, s), window, reinterpret_cast<HMENU>(2), instance, nullptr);
      HWND yes = CreateWindowExW(0, L"BUTTON", Localize(L"是(Y)"), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                                 Scaled(206, s), Scaled(108, s), Scaled(88, s), Scaled(30, s), window,
                                 reinterpret_cast<HMENU>(IDYES), instance, nullptr);
      HWND no = CreateWindowExW(0, L"BUTTON", Localize(L"否(N)"), WS_CHILD | WS_VISIBLE | WS_TABSTOP, Scaled(302, s),
                                Scaled(108, s), Scaled(88, s), Scaled(30, s), window, reinterpret_cast<HMENU>(IDNO),
                                instance, nullptr);
      for (HWND child : {text, yes, no}) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), TRUE);
      SendMessageW(window, DM_SETDEFID, IDYES, 0);
      SetFocus(yes);
      return 0;
    }
    case WM_COMMAND: {
      UINT id = LOWORD(wParam);
      // IsDialogMessageW turns the Esc key into IDCANCEL, which counts as No. Commands with other
      // ids leave the window open.
      if (id != IDYES && id != IDNO && id != IDCANCEL) return 0;
      if (state) state->answer = id == IDYES ? IDYES : IDNO;
      // The answer is stored before the window goes, since its end stops the loop in AskToInstall,
      // which then reads the answer.
      DestroyWindow(window);
      return 0;
    }
    case WM_CLOSE:
      if (state) state->answer = IDNO;
      DestroyWindow(window);
      return 0;
    case WM_CTLCOLORSTATIC:
      // Gives the text the window's own background instead of the grey that static controls get by
      // default. The returned brush belongs to the system and must not be deleted.
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
      SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Shows the question and runs its loop on this thread; true on Yes.
bool AskToInstall(const std::wstring& version) {
  wchar_t question[512];
  // _snwprintf writes no terminator when the text is cut, so at most 511 characters are written
  // and the last element is set by hand. A translation has to keep exactly one %ls, as one
  // argument is passed.
  _snwprintf(question, 511, Localize(L"发现新版本 %ls，要现在下载并安装吗？"), version.c_str());
  question[511] = L'\0';

  UpdateAskState state;
  state.question = question;
  state.scale = MainWindowScale();
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof(metrics);
  // When the metrics can't be read the font stays null, and the controls fall back to the system
  // font.
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    state.font = CreateFontIndirectW(&metrics.lfMessageFont);
  }

  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = UpdateAskWndProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(103));
  wc.hIconSm = wc.hIcon;
  wc.lpszClassName = L"OrvellaUpdateAsk";
  // The result is not needed: from the second question on the class is already registered, this
  // call fails, and the window uses the existing class.
  RegisterClassExW(&wc);

  RECT rect = {0, 0, Scaled(410, state.scale), Scaled(152, state.scale)};
  // The rectangle starts as the client area and grows by caption and frame. Its left and top
  // become negative, so width and height are taken as differences.
  AdjustWindowRectEx(&rect, WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_DLGMODALFRAME);
  // The whole screen serves as the fallback if the work area query fails.
  RECT work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  // WM_CREATE runs inside this call and receives `state` through the last argument, so question,
  // scale and font must be set before it.
  HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_DLGMODALFRAME, L"OrvellaUpdateAsk", L"Orvella",
                                WS_CAPTION | WS_SYSMENU, work.left + (work.right - work.left - width) / 2,
                                work.top + (work.bottom - work.top - height) / 2, width, height, nullptr, nullptr,
                                instance, &state);
  if (window) {
    ShowWindow(window, SW_SHOW);
    MSG msg;
    // DestroyWindow posts no WM_QUIT here, so IsWindow is what ends the loop. It is tested before
    // GetMessageW, which would otherwise wait for a message that may never come.
    while (IsWindow(window) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (IsDialogMessageW(window, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // Deleted after the loop, because the controls draw with it while the window is open.
  if (state.font) DeleteObject(state.font);
  return window && state.answer == IDYES;
}

// A silent probe keeps quiet about failures and about being up to date. A found update brings up
// the question in both modes, and once the user says Yes, the outcome of the download is reported
// in both modes too.
void RunProbe(bool silent) {
  if (silent) {
    uint64_t last = 0;
    if (ReadLastCheck(&last) && UpdateCheckStillFresh(last, NowUtc())) {
      HubLog(L"update: shared check still fresh, skip");
      return;
    }
  }
  HANDLE mutex = nullptr;
  if (silent) {
    // The named mutex keeps silent probes of several processes apart. A check the user asked for
    // skips it, so it is not turned away by another process. If the mutex can't be created, the
    // probe goes on without it.
    mutex = CreateMutexW(nullptr, FALSE, L"OrvellaUpdateProbe");
    if (mutex) {
      DWORD wait = WaitForSingleObject(mutex, 0);
      // The zero wait makes this an immediate try. WAIT_ABANDONED also gives ownership: the
      // earlier holder ended without releasing it.
      if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) {
        HubLog(L"update: another exe is probing, defer to it");
        CloseHandle(mutex);
        return;
      }
    }
  }
  // Does nothing without a mutex. It runs before any message or question is shown, so that other
  // processes are not held off while the user reads, and on this thread, because only the owning
  // thread can release a mutex.
  auto releaseMutex = [&] {
    if (!mutex) return;
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    mutex = nullptr;
  };

  UpdateCheckResult result = CheckUpdateManifest();
  // These results leave the stored check time alone, so a failed check does not hold back the next
  // silent one.
  if (result == UpdateNoUrl || result == UpdateCheckFailed || result == UpdateCheckCut ||
      result == UpdateCheckUnreadable) {
    releaseMutex();
    if (!silent) {
      Box(result == UpdateCheckFailed       ? Localize(L"无法连接更新服务，请检查网络后重试。")
          : result == UpdateCheckCut        ? Localize(L"与更新服务的连接中途断开，请检查网络后重试。")
          : result == UpdateCheckUnreadable ? Localize(L"无法读取更新服务的回复，请稍后重试。")
                                            : Localize(L"当前版本未开启在线更新。"),
          MB_ICONINFORMATION);
    }
    return;
  }
  // Written before the mutex is released, so a silent probe starting after the release finds the
  // new time and skips.
  WriteLastCheck();
  releaseMutex();
  if (result == UpdateUpToDate) {
    if (!silent) {
      wchar_t text[256];
      _snwprintf(text, 255, Localize(L"已是最新版本（Kestu %ls）。"), kVersion);
      text[255] = L'\0';
      Box(text, MB_ICONINFORMATION);
    }
    return;
  }
  const PendingUpdate* found = CurrentPending();
  // A No leaves the record published but not downloaded; a later check can ask again.
  if (!found || !AskToInstall(found->version)) return;
  UpdateDownloadResult download = DownloadUpdate();
  if (download == UpdateReady) {
    if (!LaunchReadyUpdate()) Box(Localize(L"更新安装器启动失败，可手动运行下载的安装包。"), MB_ICONWARNING);
  } else if (download == UpdateVerifyFailed) {
    Box(Localize(L"更新包校验失败，已放弃本次更新。"), MB_ICONWARNING);
  } else if (download == UpdateDownloadCut) {
    Box(Localize(L"与更新服务的连接中途断开，请检查网络后重试。"), MB_ICONWARNING);
  } else {
    Box(Localize(L"更新包下载失败，请检查网络后重试。"), MB_ICONWARNING);
  }
}

DWORD WINAPI CheckRunningBoxThread(LPVOID) {
  Box(Localize(L"已有一次更新检查正在进行，请等待其结果。"), MB_ICONINFORMATION);
  return 0;
}

DWORD WINAPI UpdateProbeThread(LPVOID parameter) {
  RunProbe(parameter != nullptr);
  // Cleared after RunProbe returns, thus after its last message box was closed.
  ProbeBusy.store(0);
  return 0;
}

void LogCut(const char* what, const HttpBodyRead& read) {
  // The total is logged only if the server announced a length; otherwise just the received count
  // is known.
  if (read.announced) {
    HubLog(L"update: %s cut off at %llu of %llu bytes", what, static_cast<unsigned long long>(read.received),
           static_cast<unsigned long long>(read.length));
  } else {
    HubLog(L"update: %s cut off after %llu bytes", what, static_cast<unsigned long long>(read.received));
  }
}

// The body into the file, within the size limit and the deadline; any end but HttpBodyEnded is logged
// unless `quiet` is set, which also refuses every piece.
HttpBodyEnd DownloadBody(const HttpHandles& http, HANDLE file, uint64_t deadline, const std::atomic<bool>& quiet) {
  uint64_t announced = 0;
  // An announced length over the limit ends the download before any byte is written. A body
  // without a length is still held to the limit while it is read.
  if (HttpContentLengthOf(http.request, &announced) && announced > UpdateDownloadLimit) {
    if (!quiet) HubLog(L"update: download of %llu bytes over the limit", static_cast<unsigned long long>(announced));
    return HttpBodyOverLimit;
  }
  HttpBodyRead read = ReadHttpBody(http, 65536, UpdateDownloadLimit, deadline, UpdateTimeouts.receive,
                                   [&](const char* data, DWORD size) { return !quiet && WriteWhole(file, data, size); });
  if (quiet) return read.end;
  if (read.end == HttpBodyOverLimit) HubLog(L"update: download over the limit");
  if (read.end == HttpBodyPastDeadline) HubLog(L"update: download past its deadline");
  if (read.end == HttpBodyCut) LogCut("download", read);
  return read.end;
}

// A manifest fetch run within its deadline; read by the caller only once the fetch has ended.
struct ManifestFetch {
  // Atomic because the caller sets it while the fetch may still be running. After setting it the
  // caller leaves the other fields alone, so they need no lock.
  std::atomic<bool> abandoned{false};
  HttpOpenResult opened = HttpOpenFailed;
  DWORD status = 0;
  bool announcedOver = false;
  HttpBodyRead read;
  std::string body;
};

// Returns at the first stage that fails and leaves the later fields at their defaults.
// CheckUpdateManifest goes through the same stages in this order to find out how far the fetch
// came.
void FetchManifest(ManifestFetch* fetch, const std::wstring& address, uint64_t deadline) {
  HttpHandles http;
  fetch->opened = SendGet(address, deadline, &http, fetch->abandoned);
  if (fetch->opened != HttpOpened) return;
  fetch->status = HttpStatusOf(http.request);
  if (fetch->status != 200) return;
  uint64_t announced = 0;
  // A body of exactly 65536 bytes is still accepted; 65537 is over.
  if (HttpContentLengthOf(http.request, &announced) && announced > kManifestReadLimit) {
    fetch->announcedOver = true;
    return;
  }
  fetch->read = ReadHttpBody(http, 4096, kManifestReadLimit, deadline, UpdateTimeouts.receive,
                             [fetch](const char* data, DWORD size) {
                               if (fetch->abandoned) return false;
                               fetch->body.append(data, size);
                               return true;
                             });
}

// A download run within its deadline into `path`, which it removes again unless the body came whole.
struct DownloadFetch {
  std::atomic<bool> abandoned{false};
  // Starts as a failure, so the early returns in FetchDownload need not set it.
  HttpBodyEnd end = HttpBodyNotTaken;
};

// Removes the file through its own handle, so that a later download of the same name is left alone.
void DiscardOpenFile(HANDLE file, const std::wstring& path, bool byNameToo) {
  FILE_DISPOSITION_INFO discard = {TRUE};
  // The file goes away when the handle closes. This needs the DELETE right that FetchDownload asks
  // for when it creates the file.
  bool marked = SetFileInformationByHandle(file, FileDispositionInfo, &discard, sizeof(discard)) != FALSE;
  CloseHandle(file);
  // Comes after the close, because the file was opened without sharing and could not be deleted by
  // name before. An abandoned fetch passes false, as the name may by then belong to a newer
  // download.
  if (!marked && byNameToo) DeleteFileW(path.c_str());
}

void FetchDownload(DownloadFetch* fetch, const std::wstring& url, const std::wstring& path, uint64_t deadline) {
  HttpHandles http;
  if (SendGet(url, deadline, &http, fetch->abandoned) != HttpOpened || HttpStatusOf(http.request) != 200) return;
  // Checked before the file is created, since CREATE_ALWAYS would empty a file that a later
  // download has put there.
  if (fetch->abandoned) return;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (!fetch->abandoned) HubLog(L"update: createfile failed err=%u", static_cast<unsigned>(GetLastError()));
    return;
  }
  HttpBodyEnd end = DownloadBody(http, file, deadline, fetch->abandoned);
  // Even a whole body is dropped once the caller gave up, because the caller has already reported
  // a failure.
  if (end != HttpBodyEnded || fetch->abandoned) {
    DiscardOpenFile(file, path, !fetch->abandoned);
    fetch->end = end == HttpBodyEnded ? HttpBodyNotTaken : end;
    return;
  }
  // Closed before success is reported: DownloadUpdate opens the path again to hash it, which the
  // unshared handle would prevent.
  CloseHandle(file);
  fetch->end = HttpBodyEnded;
}

}  // namespace

void StartUpdateProbeOnce(bool silent) {
  int idle = 0;
  // Test and set are one step, so of two calls at the same moment just one starts a thread. The
  // other returns quietly if silent, or tells the user.
  if (!ProbeBusy.compare_exchange_strong(idle, 1)) {
    if (silent) return;
    HubLog(L"update: a check is already running");
    // Shown beside the running probe, so the caller's window goes on.
    if (HANDLE box = CreateThread(nullptr, 0, CheckRunningBoxThread, nullptr, 0, nullptr)) CloseHandle(box);
    return;
  }
  // The parameter carries nothing but the mode: non-null means silent.
  HANDLE thread = CreateThread(nullptr, 0, UpdateProbeThread, silent ? reinterpret_cast<LPVOID>(1) : nullptr, 0, nullptr);
  if (thread) {
    CloseHandle(thread);
  } else {
    // Without a thread nobody else would clear the flag, and no later probe could start.
    ProbeBusy.store(0);
  }
}

bool UpdateProbeRunning() { return ProbeBusy.load() != 0; }

// Empty until a download has passed its digest check, and empty again once a later check publishes
// a new record.
std::wstring GetReadyUpdateVersion() {
  const PendingUpdate* pending = CurrentPending();
  return pending && pending->downloaded ? pending->version : std::wstring();
}

std::wstring UpdateFolder() {
  wchar_t local[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local)) || !local[0]) {
    return std::wstring();
  }
  return std::wstring(local) + L"\\Orvella\\update";
}

UpdateCheckResult CheckUpdateManifest() {
  std::wstring address = ManifestAddress();
  if (address.empty()) return UpdateNoUrl;
  // The lambda holds its own reference, along with copies of address and deadline, so the fetch
  // object outlives this call if the fetch ends late.
  auto fetch = std::make_shared<ManifestFetch>();
  const uint64_t deadline = DeadlineIn(UpdateTimeouts.manifest);
  if (!RunWithinDeadline([fetch, address, deadline] { FetchManifest(fetch.get(), address, deadline); }, deadline)) {
    fetch->abandoned = true;
    HubLog(L"update: no response by the deadline");
    HubLog(L"update: manifest empty/unreachable");
    return UpdateCheckFailed;
  }
  // An answer that is not a manifest: the server answered, but with nothing to trust.
  if (fetch->opened == HttpTooManyRedirects) return UpdateCheckUnreadable;
  // The status is still 0 when no response was opened, so `opened` must be tested too; otherwise a
  // lost connection would be reported as an unreadable answer.
  if (fetch->opened == HttpOpened && fetch->status != 200) {
    HubLog(L"update: manifest answer status %lu", static_cast<unsigned long>(fetch->status));
    return UpdateCheckUnreadable;
  }
  if (fetch->announcedOver || fetch->read.end == HttpBodyOverLimit) {
    HubLog(L"update: manifest over %u bytes, not trusted", static_cast<unsigned>(kManifestReadLimit));
    return UpdateCheckUnreadable;
  }
  // A manifest cut off by the deadline or the server is not trusted: the server answered, so the
  // connection broke off.
  if (fetch->read.end == HttpBodyPastDeadline) HubLog(L"update: manifest past its deadline");
  if (fetch->read.end == HttpBodyPastDeadline || fetch->read.end == HttpBodyCut) {
    LogCut("manifest", fetch->read);
    return UpdateCheckCut;
  }
  const std::string& body = fetch->body;
  if (body.empty()) {
    HubLog(L"update: manifest empty/unreachable");
    // Failed opens other than a redirect loop also arrive here with an empty body, and `opened`
    // separates them from a server that really sent nothing.
    return fetch->opened == HttpOpened ? UpdateCheckUnreadable : UpdateCheckFailed;
  }
  UpdateManifest manifest = ParseUpdateManifest(body);
  PendingUpdate record;
  record.version = manifest.Get(L"version");
  record.url = manifest.Get(L"url");
  if (record.version.empty() || record.url.empty()) {
    HubLog(L"update: manifest missing version/url");
    return UpdateCheckUnreadable;
  }
  record.sha256 = manifest.Get(L"sha256");
  record.notes = manifest.Get(L"notes");
  // The digest alone decides; the version text is never compared. A manifest without a usable
  // digest therefore ends as up to date, not as an error.
  if (!UpdateDigestDiffers(record.sha256, ReadSettingString(L"InstalledSha"))) {
    HubLog(L"update: up to date (%ls)", kVersion);
    return UpdateUpToDate;
  }
  // The new record starts as not downloaded, even if an earlier record was ready, so the file has
  // to be fetched again before a launch.
  Publish(record);
  HubLog(L"update: found %ls (sha %ls)", record.version.c_str(), NormalizeHexDigest(record.sha256).c_str());
  return UpdateFound;
}

UpdateDownloadResult DownloadUpdate() {
  const PendingUpdate* pending = CurrentPending();
  if (!pending) return UpdateDownloadFailed;
  std::wstring folder = UpdateFolder();
  if (folder.empty()) {
    HubLog(L"update: shgetfolderpath failed");
    return UpdateDownloadFailed;
  }
  int made = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  // A folder left from an earlier update is reported as an error code, but is just as good as a
  // new one.
  if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS) {
    HubLog(L"update: mkdir failed err=%d", made);
    return UpdateDownloadFailed;
  }
  std::wstring path = folder + L"\\" + kDownloadName;
  DeleteFileW(path.c_str());

  auto fetch = std::make_shared<DownloadFetch>();
  const uint64_t deadline = DeadlineIn(UpdateTimeouts.total);
  std::wstring url = pending->url;
  if (!RunWithinDeadline([fetch, url, path, deadline] { FetchDownload(fetch.get(), url, path, deadline); }, deadline)) {
    // Tells a fetch that is still running to stay quiet and to remove its file when it ends.
    fetch->abandoned = true;
    HubLog(L"update: download past its deadline");
    HubLog(L"update: download failed");
    return UpdateDownloadFailed;
  }
  if (fetch->end != HttpBodyEnded) {
    HubLog(L"update: download failed");
    return fetch->end == HttpBodyCut ? UpdateDownloadCut : UpdateDownloadFailed;
  }

  // The digest is taken from the file on disk rather than from the received pieces, so it also
  // covers the writing.
  std::wstring computed = FileDigestOfPath(path);
  if (computed.empty()) {
    HubLog(L"update: hash failed");
    return UpdateVerifyFailed;
  }
  if (!DownloadDigestMatches(pending->sha256, computed)) {
    HubLog(L"update: sha mismatch want=%ls got=%ls", NormalizeHexDigest(pending->sha256).c_str(), computed.c_str());
    DeleteFileW(path.c_str());
    return UpdateVerifyFailed;
  }
  // Works on a copy, as other threads may be reading the published record. The new pointer makes
  // the mark and the path visible together.
  PendingUpdate ready = *pending;
  ready.downloaded = true;
  ready.path = path;
  Publish(ready);
  HubLog(L"update: %ls ready at %ls", ready.version.c_str(), ready.path.c_str());
  return UpdateReady;
}

bool LaunchReadyUpdate() {
  const PendingUpdate* pending = CurrentPending();
  if (!pending || !pending->downloaded) return false;
  // Held without write sharing from the hash to the start, so the file cannot change in between.
  HANDLE file = CreateFileW(pending->path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Checked again because time may have passed since DownloadUpdate hashed the file.
  if (!DownloadDigestMatches(pending->sha256, FileDigest(file))) {
    // Closed before the delete, since this handle does not share deletion and DeleteFileW would
    // fail while it is open.
    CloseHandle(file);
    HubLog(L"update: digest changed before start, discarded");
    DeleteFileW(pending->path.c_str());
    return false;
  }
  // CreateProcessW may write into its command line, so it gets a string of its own. The quotes
  // keep a path with spaces together as one argument.
  std::wstring commandLine = QuoteCommandLineArgument(pending->path);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process = {};
  BOOL started = CreateProcessW(pending->path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                &startup, &process);
  CloseHandle(file);
  if (!started) {
    HubLog(L"update: start failed err=%u", static_cast<unsigned>(GetLastError()));
    return false;
  }
  // Closing these handles does not end the new process. True means that it was started, not that
  // the installation succeeded.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}
