// One WinHTTP request of the common services (update checks and crash uploads).
#pragma once
#include <windows.h>
#include <winhttp.h>

#include <cstdint>
#include <functional>
#include <string>

struct HttpHandles {
  HINTERNET session = nullptr;
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;
  void Close() {
    if (request) WinHttpCloseHandle(request);
    if (connection) WinHttpCloseHandle(connection);
    if (session) WinHttpCloseHandle(session);
    request = connection = session = nullptr;
  }
  ~HttpHandles() { Close(); }
};

// WinHTTP time-outs in milliseconds; 0 leaves WinHTTP's own.
struct HttpTimeouts {
  int resolve = 0, connect = 0, send = 0, receive = 0;
};

enum HttpOpenResult { HttpOpened, HttpAddressRefused, HttpOpenFailed, HttpRedirectRefused };

// Opens a `verb` request to `address`; only HTTPS, or plain HTTP to the loopback, is accepted. WinHTTP
// follows no redirect of the request.
HttpOpenResult OpenHttpRequest(const std::wstring& address, const wchar_t* verb, const HttpTimeouts& timeouts,
                               HttpHandles* http);

// A GET of `address` up to its received response. Redirects are followed here, at most five, and only
// where UpdateRedirectAllowed accepts them; `refused` then receives the refused address.
HttpOpenResult SendHttpGet(const std::wstring& address, const HttpTimeouts& timeouts, HttpHandles* http,
                           std::wstring* refused);

// The response's status code, 0 when it cannot be read.
DWORD HttpStatusOf(HINTERNET request);
// The response's Content-Length; false when it has none.
bool HttpContentLengthOf(HINTERNET request, uint64_t* length);

enum HttpBodyEnd { HttpBodyEnded, HttpBodyOverLimit, HttpBodyPastDeadline, HttpBodyNotTaken };

// Reads the body in pieces of at most `piece` bytes into `take` until a read fails or returns nothing
// (the end), more than `limit` bytes have come, GetTickCount64 passes `deadline`, or `take` refuses a piece.
// Each read waits at most `receive` ms (0: no bound of its own) and never past the deadline.
HttpBodyEnd ReadHttpBody(HINTERNET request, DWORD piece, uint64_t limit, uint64_t deadline, int receive,
                         const std::function<bool(const char*, DWORD)>& take);
