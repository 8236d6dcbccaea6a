#include <windows.h>
#include <winhttp.h>

#include <string>

#include "common/crash_dumps.h"
#include "common/crash_names.h"
#include "common/hub.h"
#include "common/settings_registry.h"

namespace {

const int kMaxUploadsPerRun = 3;
const DWORD kChunk = 32768;

struct HttpHandles {
  HINTERNET session = nullptr;
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;
  ~HttpHandles() {
    if (request) WinHttpCloseHandle(request);
    if (connection) WinHttpCloseHandle(connection);
    if (session) WinHttpCloseHandle(session);
  }
};

// Opens the POST request; only HTTPS, or plain HTTP to the loopback, is accepted.
bool OpenUploadRequest(const std::wstring& address, HttpHandles* http) {
  wchar_t host[257] = {};
  wchar_t path[1025] = {};
  URL_COMPONENTS parts = {};
  parts.dwStructSize = sizeof(parts);
  parts.lpszHostName = host;
  parts.dwHostNameLength = 256;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = 1024;
  parts.dwSchemeLength = 1;
  wchar_t extra[1025] = {};
  parts.lpszExtraInfo = extra;
  parts.dwExtraInfoLength = 1024;
  if (!WinHttpCrackUrl(address.c_str(), 0, 0, &parts)) return false;
  bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  if (!secure && !(parts.nScheme == INTERNET_SCHEME_HTTP && IsLoopbackHost(host))) return false;
  std::wstring pathAndQuery = std::wstring(path) + extra;

  http->session = WinHttpOpen(L"Orvella/1.8.0", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                              WINHTTP_NO_PROXY_BYPASS, 0);
  if (!http->session) return false;
  http->connection = WinHttpConnect(http->session, host, parts.nPort, 0);
  if (!http->connection) return false;
  http->request = WinHttpOpenRequest(http->connection, L"POST", pathAndQuery.c_str(), nullptr, WINHTTP_NO_REFERER,
                                     WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0);
  return http->request != nullptr;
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
  DWORD status = 0;
  DWORD statusSize = sizeof(status);
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                           &status, &statusSize, WINHTTP_NO_HEADER_INDEX)) {
    return false;
  }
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
      HubLog("crash: uploaded %ls", name.c_str());
    } else {
      MoveFileExW(inFlight.c_str(), dump.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
  } while (uploaded < kMaxUploadsPerRun && ++seen < 1024 && FindNextFileW(find, &found));
  FindClose(find);
  return 0;
}
