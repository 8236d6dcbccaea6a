/*
 * Sends pending crash dumps to the configured address. A dump's file name is its state: .dmp is
 * pending, an added .up means in flight, and a rename moves it between the two, so a run cut short
 * leaves a file that the next run can requeue. The thread checks the address, requeues such
 * leftovers, then takes the dumps one at a time: rename, upload, then delete on success or rename
 * back on failure.
 */
#include <windows.h>
#include <winhttp.h>

#include <cwchar>
#include <string>

#include "common/crash_dumps.h"
#include "common/crash_names.h"
#include "common/http_request.h"
#include "common/hub.h"
#include "common/settings_registry.h"

CrashUploadBounds CrashUploadTimeouts;

namespace {

const int kMaxUploadsPerRun = 3;
const DWORD kChunk = 32768;
const wchar_t kInFlight[] = L".up";

// Opens the POST request; only HTTPS, or plain HTTP to the loopback, is accepted. The watchdog closes it
// at the whole request's deadline.
bool OpenUploadRequest(const std::wstring& address, HttpHandles* http) {
  const CrashUploadBounds& b = CrashUploadTimeouts;
  if (OpenHttpRequest(address, L"POST", b.http, http) != HttpOpened) return false;
  // Armed before anything is sent, so the body and the wait for the answer share one deadline. A
  // negative `whole` counts as 0.
  ArmHttpDeadline(http, GetTickCount64() + static_cast<uint64_t>(b.whole > 0 ? b.whole : 0));
  // Wine's wait for the response headers has no bound but this one.
  DWORD wait = static_cast<DWORD>(b.http.receive > 0 ? b.http.receive : 30000);
  WinHttpSetOption(http->request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &wait, sizeof(wait));
  return true;
}

// Dumps an earlier run left in flight go back to pending, unless a pending dump has taken the name.
void RequeueInFlight(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"\\*.dmp" + kInFlight).c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  int seen = 0;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::wstring name = found.cFileName;
    const size_t suffix = wcslen(kInFlight);
    if (name.size() <= suffix) continue;
    std::wstring dump = name.substr(0, name.size() - suffix);
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the pending name exists, and both
    // files stay.
    if (MoveFileExW((folder + L"\\" + name).c_str(), (folder + L"\\" + dump).c_str(), 0)) {
      HubLog(L"crash: %ls back in the queue", dump.c_str());
    }
  } while (++seen < 1024 && FindNextFileW(find, &found));
  FindClose(find);
}

bool SendFile(HINTERNET request, HANDLE file) {
  LARGE_INTEGER size;
  // WinHTTP takes the total length as a DWORD, so a file of 4 GB or more is refused.
  if (!GetFileSizeEx(file, &size) || size.QuadPart > 0xFFFFFFFFll) return false;
  // A header length of -1 means null-terminated text. The total body length is declared here with
  // no data attached; the loop below supplies the bytes.
  if (!WinHttpSendRequest(request, L"Content-Type: application/octet-stream\r\n", static_cast<DWORD>(-1),
                          WINHTTP_NO_REQUEST_DATA, 0, static_cast<DWORD>(size.QuadPart), 0)) {
    return false;
  }
  // Static, which keeps 32 KB off the stack but means that two uploads must not run at the same
  // time in one process.
  static char buffer[kChunk];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, buffer, kChunk, &read, nullptr)) return false;
    if (read == 0) break;
    DWORD written = 0;
    // A short write counts as failure, since the body would no longer match the declared length.
    if (!WinHttpWriteData(request, buffer, read, &written) || written != read) return false;
  }
  if (!WinHttpReceiveResponse(request, nullptr)) return false;
  DWORD status = HttpStatusOf(request);
  return status >= 200 && status <= 299;
}

bool UploadOne(const std::wstring& base, const std::wstring& inFlight, const std::wstring& fileName) {
  HttpHandles http;
  if (!OpenUploadRequest(CrashUploadAddress(base, CrashTagFromFileName(fileName)), &http)) return false;
  HANDLE file = CreateFileW(inFlight.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = SendFile(http.request, file);
  // Closed before returning: the caller deletes or renames the file next, and the share mode of 0
  // would block both while the handle is open.
  CloseHandle(file);
  return ok;
}

}  // namespace

DWORD WINAPI CrashUploadThread(LPVOID) {
  std::wstring base = ReadSettingString(L"CrashUploadUrl");
  if (base.empty()) return 0;
  // Dumps hold window titles and paths: they go over HTTPS only (plain HTTP to the loopback aside). A
  // refused address leaves every dump where it is.
  HttpOpenResult checked = CheckHttpAddress(CrashUploadAddress(base, L"unknown"));
  if (checked == HttpAddressRefused) {
    HubLog(L"crash: refused upload address without https");
    return 0;
  }
  if (checked != HttpOpened) {
    HubLog(L"crash: upload address cannot be read");
    return 0;
  }
  std::wstring folder = CrashFolder();
  if (folder.empty()) return 0;
  RequeueInFlight(folder);

  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"\\*.dmp").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int uploaded = 0;
  int seen = 0;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::wstring name = found.cFileName;
    std::wstring dump = folder + L"\\" + name;
    std::wstring inFlight = dump + kInFlight;
    // The rename claims the dump; when it fails, the dump is skipped. `continue` jumps to the loop
    // condition, so the search still advances and `seen` still counts.
    if (!MoveFileExW(dump.c_str(), inFlight.c_str(), MOVEFILE_REPLACE_EXISTING)) continue;
    if (UploadOne(base, inFlight, name)) {
      DeleteFileW(inFlight.c_str());
      // Only successes count toward the limit of three; after a failed upload the loop goes on to
      // the next dump.
      ++uploaded;
      HubLog(L"crash: uploaded %ls", name.c_str());
    } else {
      MoveFileExW(inFlight.c_str(), dump.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
  } while (uploaded < kMaxUploadsPerRun && ++seen < 1024 && FindNextFileW(find, &found));
  FindClose(find);
  return 0;
}
