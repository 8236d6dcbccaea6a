// One WinHTTP request of the common services (update checks and crash uploads).
#pragma once
#include <windows.h>
#include <winhttp.h>

#include <string>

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

// WinHTTP time-outs in milliseconds; 0 leaves WinHTTP's own.
struct HttpTimeouts {
  int resolve = 0, connect = 0, send = 0, receive = 0;
};

enum HttpOpenResult { HttpOpened, HttpAddressRefused, HttpOpenFailed };

// Opens a `verb` request to `address`; only HTTPS, or plain HTTP to the loopback, is accepted.
HttpOpenResult OpenHttpRequest(const std::wstring& address, const wchar_t* verb, const HttpTimeouts& timeouts,
                               HttpHandles* http);
// The response's status code, 0 when it cannot be read.
DWORD HttpStatusOf(HINTERNET request);
