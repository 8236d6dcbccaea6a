#include <windows.h>
#include <winhttp.h>

#include <string>

#include "common/crash_dumps.h"
#include "common/crash_names.h"
#include "common/http_request.h"
#include "common/hub.h"
#include "common/settings_registry.h"

namespace {

const int kMaxUploadsPerRun = 3;
const DWORD kChunk = 32768;

// Opens the POST request; only HTTPS, or plain HTTP to the loopback, is accepted.
bool OpenUploadRequest(const std::wstring& address, HttpHandles* http) {
  return OpenHttpRequest(address, L"POST", HttpTimeouts(), http) == HttpOpened;
}

bool SendFile(HINTERNET request, HANDLE file) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size) || size.QuadPart > 0xFFFFFFFFll) return false;
  if (!WinHttpSendRequest(request, L"Content-Type: application/octet-stream\r\n", static_cast<DWORD>(-1),
                          WINHTTP_NO_REQUEST_DATA, 0, static_cast<DWORD>(size.QuadPart), 0)) {
    return false;
  }
  static char buffer[kChunk];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, buffer, kChunk, &read, nullptr)) return false;
    if (read == 0) break;
    DWORD written = 0;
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

  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"\\*.dmp").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int uploaded = 0;
  int seen = 0;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::wstring name = found.cFileName;
    std::wstring dump = folder + L"\\" + name;
    std::wstring inFlight = dump + L".up";
    if (!MoveFileExW(dump.c_str(), inFlight.c_str(), MOVEFILE_REPLACE_EXISTING)) continue;
    if (UploadOne(base, inFlight, name)) {
      DeleteFileW(inFlight.c_str());
      ++uploaded;
      HubLog(L"crash: uploaded %ls", name.c_str());
    } else {
      MoveFileExW(inFlight.c_str(), dump.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
  } while (uploaded < kMaxUploadsPerRun && ++seen < 1024 && FindNextFileW(find, &found));
  FindClose(find);
  return 0;
}
