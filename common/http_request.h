// One WinHTTP request of the common services (update checks and crash uploads).
#pragma once
#include <windows.h>
#include <winhttp.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

struct HttpHandles {
  HINTERNET session = nullptr;
  HINTERNET connection = nullptr;
  // Closed by whichever comes first, Close or the watchdog timer.
  std::atomic<HINTERNET> request{nullptr};
  // The watchdog (ArmHttpDeadline): its GetTickCount64 deadline, the time by which the response must
  // have come (0 while nothing waits for one), and whether it closed the request for either.
  HANDLE deadlineTimer = nullptr;
  uint64_t deadline = 0;
  std::atomic<uint64_t> responseDue{0};
  std::atomic<bool> expired{false};
  std::atomic<bool> unanswered{false};
  void Close() {
    if (HINTERNET r = request.exchange(nullptr)) WinHttpCloseHandle(r);
    if (connection) WinHttpCloseHandle(connection);
    if (session) WinHttpCloseHandle(session);
    connection = session = nullptr;
  }
  ~HttpHandles();
};

// Closes the request of `http` once GetTickCount64 reaches `deadline`, or once a response SendHttpGet
// waits for is not there by its time, whatever request it holds then, so a WinHTTP call blocked on it
// returns. Wine ends a blocked call only at a time-out, and its receive time-out does not bound the wait
// for the response headers: SendHttpGet bounds that wait by the response time-out too. The watchdog ends
// with `http`.
void ArmHttpDeadline(HttpHandles* http, uint64_t deadline);

// WinHTTP time-outs in milliseconds; 0 leaves WinHTTP's own.
struct HttpTimeouts {
  int resolve = 0, connect = 0, send = 0, receive = 0;
};

enum HttpOpenResult {
  HttpOpened,
  HttpAddressRefused,
  HttpOpenFailed,
  HttpRedirectRefused,
  HttpPastDeadline,
  HttpNoResponse,
  HttpTooManyRedirects,
};

// HttpOpened when OpenHttpRequest would accept `address`, HttpAddressRefused for plain HTTP to another host,
// HttpOpenFailed when it cannot be split.
HttpOpenResult CheckHttpAddress(const std::wstring& address);

// Opens a `verb` request to `address`; only HTTPS, or plain HTTP to the loopback, is accepted. WinHTTP
// follows no redirect of the request.
HttpOpenResult OpenHttpRequest(const std::wstring& address, const wchar_t* verb, const HttpTimeouts& timeouts,
                               HttpHandles* http);

// A GET of `address` up to its received response. Redirects are followed here, at most five, and only
// where UpdateRedirectAllowed accepts them; `refused` then receives the refused address. HttpPastDeadline
// when the deadline armed on `http` came first; HttpNoResponse when a response did not begin within
// `timeouts.receive` ms of its request (with the watchdog armed); HttpTooManyRedirects after the fifth.
HttpOpenResult SendHttpGet(const std::wstring& address, const HttpTimeouts& timeouts, HttpHandles* http,
                           std::wstring* refused);

// Runs `work` on a thread of its own and waits for it until GetTickCount64 reaches `deadline`, and a
// second more. A WinHTTP call blocked under Wine sees neither the close of its handle nor a time-out
// while bytes keep coming, so the caller's bound holds only from outside: false when the work had not
// ended by then. The thread then runs on alone; it must own whatever it uses (held by shared_ptr) and
// leave alone what the caller does next.
bool RunWithinDeadline(std::function<void()> work, uint64_t deadline);

// The response's status code, 0 when it cannot be read.
DWORD HttpStatusOf(HINTERNET request);
// The response's Content-Length; false when it has none.
bool HttpContentLengthOf(HINTERNET request, uint64_t* length);

enum HttpBodyEnd { HttpBodyEnded, HttpBodyOverLimit, HttpBodyPastDeadline, HttpBodyNotTaken, HttpBodyCut };

struct HttpBodyRead {
  HttpBodyEnd end = HttpBodyEnded;
  uint64_t received = 0;
  // The announced Content-Length, when there is one.
  bool announced = false;
  uint64_t length = 0;
};

// Reads the body in pieces of at most `piece` bytes into `take` until a read returns nothing (the end),
// more than `limit` bytes have come, GetTickCount64 passes `deadline` (or the deadline timer closed the
// request), or `take` refuses a piece. A read that fails, or an end before the announced Content-Length,
// is a cut body. Each read waits at most `receive` ms (0: no bound of its own) and never past the deadline.
HttpBodyRead ReadHttpBody(const HttpHandles& http, DWORD piece, uint64_t limit, uint64_t deadline, int receive,
                          const std::function<bool(const char*, DWORD)>& take);
