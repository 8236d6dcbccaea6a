#include "common/http_request.h"

#include "common/update_manifest.h"

namespace {

const wchar_t kAgent[] = L"Orvella/1.8.0";

}  // namespace

HttpOpenResult OpenHttpRequest(const std::wstring& address, const wchar_t* verb, const HttpTimeouts& timeouts,
                               HttpHandles* http) {
  wchar_t host[257] = {};
  wchar_t path[1025] = {};
  wchar_t extra[1025] = {};
  URL_COMPONENTS parts = {};
  parts.dwStructSize = sizeof(parts);
  parts.lpszHostName = host;
  parts.dwHostNameLength = 256;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = 1024;
  parts.lpszExtraInfo = extra;
  parts.dwExtraInfoLength = 1024;
  parts.dwSchemeLength = 1;
  if (!WinHttpCrackUrl(address.c_str(), 0, 0, &parts)) return HttpOpenFailed;
  bool https = parts.nScheme == INTERNET_SCHEME_HTTPS;
  if (!UpdateAddressAllowed(https, parts.nScheme == INTERNET_SCHEME_HTTP, host)) return HttpAddressRefused;
  http->session =
      WinHttpOpen(kAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  if (!http->session) return HttpOpenFailed;
  if (timeouts.resolve || timeouts.connect || timeouts.send || timeouts.receive) {
    WinHttpSetTimeouts(http->session, timeouts.resolve, timeouts.connect, timeouts.send, timeouts.receive);
  }
  http->connection = WinHttpConnect(http->session, host, parts.nPort, 0);
  if (!http->connection) return HttpOpenFailed;
  std::wstring pathAndQuery = std::wstring(path) + extra;
  http->request = WinHttpOpenRequest(http->connection, verb, pathAndQuery.c_str(), nullptr, WINHTTP_NO_REFERER,
                                     WINHTTP_DEFAULT_ACCEPT_TYPES, https ? WINHTTP_FLAG_SECURE : 0);
  return http->request ? HttpOpened : HttpOpenFailed;
}

DWORD HttpStatusOf(HINTERNET request) {
  DWORD status = 0, size = sizeof(status);
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                           &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    return 0;
  }
  return status;
}
