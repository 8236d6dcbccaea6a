/*
 * Runs a WinHTTP exchange under a deadline. SendHttpGet opens, sends and waits for the headers,
 * walking redirects by hand; ReadHttpBody then streams the body from the same HttpHandles. The
 * request handle is shared with a timer callback: the callback and Close both take it by atomic
 * exchange, so whichever comes first closes it. ArmHttpDeadline has to run before SendHttpGet if
 * the watchdog is to bound the wait for the headers.
 */
#include "common/http_request.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "common/update_manifest.h"

namespace {

const wchar_t kAgent[] = L"Orvella/1.8.0";
const int kMaxRedirects = 5;

struct Address {
  wchar_t host[257] = {};
  wchar_t path[1025] = {};
  wchar_t extra[1025] = {};
  INTERNET_PORT port = 0;
  bool https = false, http = false;
};

// Splits an address into fixed buffers. Each length passed is one less than its zero-filled
// buffer, so the text stays terminated; a part that does not fit makes the call fail.
bool Crack(const std::wstring& text, Address* out) {
  URL_COMPONENTS parts = {};
  parts.dwStructSize = sizeof(parts);
  parts.lpszHostName = out->host;
  parts.dwHostNameLength = 256;
  parts.lpszUrlPath = out->path;
  parts.dwUrlPathLength = 1024;
  parts.lpszExtraInfo = out->extra;
  parts.dwExtraInfoLength = 1024;
  // A non-zero length with a null pointer asks for the scheme without copying it; only the numeric
  // nScheme is used.
  parts.dwSchemeLength = 1;
  if (!WinHttpCrackUrl(text.c_str(), 0, 0, &parts)) return false;
  out->port = parts.nPort;
  out->https = parts.nScheme == INTERNET_SCHEME_HTTPS;
  out->http = parts.nScheme == INTERNET_SCHEME_HTTP;
  return true;
}

// WinHTTP must not follow redirects itself: their targets are checked here.
bool DisableRedirects(HINTERNET request) {
  DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  bool never = WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof(policy)) != FALSE;
  DWORD feature = WINHTTP_DISABLE_REDIRECTS;
  bool disabled = WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &feature, sizeof(feature)) != FALSE;
  // Either option alone stops automatic redirects, so one success is enough.
  return never || disabled;
}

bool IsRedirect(DWORD status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::wstring LocationOf(HINTERNET request) {
  DWORD size = 0;
  // This first call has no buffer and only fetches the size, which is in bytes.
  WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (size == 0 || size > 8192) return std::wstring();
  // The extra zeroed element keeps the text terminated whatever the second call writes.
  std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return std::wstring();
  }
  return std::wstring(text.data());
}

const DWORD kWatchdogPeriodMs = 100;

// Runs on a timer thread every 100 ms. It sets the flag before closing the handle, so the thread
// whose blocked call then fails can already see why. When both times have passed, the overall
// deadline wins.
VOID CALLBACK OnHttpWatchdog(PVOID parameter, BOOLEAN) {
  auto* http = static_cast<HttpHandles*>(parameter);
  uint64_t now = GetTickCount64();
  uint64_t due = http->responseDue.load();
  if (now >= http->deadline) {
    http->expired = true;
  } else if (due != 0 && now >= due) {
    http->unanswered = true;
  } else {
    return;
  }
  if (HINTERNET request = http->request.exchange(nullptr)) WinHttpCloseHandle(request);
}

// A time already past gives 0 instead of wrapping around. The cap keeps the result clear of
// INFINITE and leaves room for the 250 or 1000 ms that callers add.
DWORD MsUntil(uint64_t when) {
  uint64_t now = GetTickCount64();
  return static_cast<DWORD>(std::min<uint64_t>(when > now ? when - now : 0, 0x7FFFFFFF));
}

}  // namespace

HttpHandles::~HttpHandles() {
  // Waits for a running timer callback, so the request is closed once.
  if (deadlineTimer) DeleteTimerQueueTimer(nullptr, deadlineTimer, INVALID_HANDLE_VALUE);
  Close();
}

// The timer keeps a raw pointer to `http`, which must therefore stay in place until its destructor
// has removed the timer. The deadline is stored before the timer starts because the callback reads
// it without a lock. If no timer can be created, the deadline is still compared with the clock
// between calls, but nothing interrupts a blocked one.
void ArmHttpDeadline(HttpHandles* http, uint64_t deadline) {
  http->deadline = deadline;
  if (!CreateTimerQueueTimer(&http->deadlineTimer, nullptr, OnHttpWatchdog, http, kWatchdogPeriodMs,
                             kWatchdogPeriodMs, WT_EXECUTEDEFAULT)) {
    http->deadlineTimer = nullptr;
  }
}

HttpOpenResult CheckHttpAddress(const std::wstring& address) {
  Address parts;
  if (!Crack(address, &parts)) return HttpOpenFailed;
  return UpdateAddressAllowed(parts.https, parts.http, parts.host) ? HttpOpened : HttpAddressRefused;
}

HttpOpenResult OpenHttpRequest(const std::wstring& address, const wchar_t* verb, const HttpTimeouts& timeouts,
                               HttpHandles* http) {
  HttpOpenResult checked = CheckHttpAddress(address);
  if (checked != HttpOpened) return checked;
  Address parts;
  // The same text has just been split by CheckHttpAddress, so the result needs no second test.
  Crack(address, &parts);
  http->session =
      WinHttpOpen(kAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  // On this and the later failures, handles already opened stay in `http` until Close or its
  // destructor releases them.
  if (!http->session) return HttpOpenFailed;
  if (timeouts.resolve || timeouts.connect || timeouts.send || timeouts.receive) {
    WinHttpSetTimeouts(http->session, timeouts.resolve, timeouts.connect, timeouts.send, timeouts.receive);
  }
  http->connection = WinHttpConnect(http->session, parts.host, parts.port, 0);
  if (!http->connection) return HttpOpenFailed;
  std::wstring pathAndQuery = std::wstring(parts.path) + parts.extra;
  http->request = WinHttpOpenRequest(http->connection, verb, pathAndQuery.c_str(), nullptr, WINHTTP_NO_REFERER,
                                     WINHTTP_DEFAULT_ACCEPT_TYPES, parts.https ? WINHTTP_FLAG_SECURE : 0);
  if (!http->request) return HttpOpenFailed;
  return DisableRedirects(http->request) ? HttpOpened : HttpOpenFailed;
}

HttpOpenResult SendHttpGet(const std::wstring& address, const HttpTimeouts& timeouts, HttpHandles* http,
                           std::wstring* refused) {
  std::wstring current = address;
  // Hop 0 is the original address and hops 1 to 5 are redirects, so at most six requests are sent.
  for (int hop = 0; hop <= kMaxRedirects; ++hop) {
    http->Close();
    HttpOpenResult opened = OpenHttpRequest(current, L"GET", timeouts, http);
    // A request opened after the timer fired is not closed by it.
    if (http->expired) return HttpPastDeadline;
    if (opened != HttpOpened) return opened;
    if (http->deadline) {
      // The response must begin within the receive time-out, and never past the deadline. Wine's own
      // bound on that wait, a little past the watchdog's close, which a blocked call under Wine does not see.
      uint64_t due = http->deadline;
      // With 4 s left to the deadline and a 10 s receive time-out, the response is due in 4 s and
      // WinHTTP's own limit becomes about 4250 ms.
      if (timeouts.receive > 0) due = std::min<uint64_t>(due, GetTickCount64() + static_cast<uint64_t>(timeouts.receive));
      http->responseDue = due;
      DWORD wait = MsUntil(due) + 250;
      WinHttpSetOption(http->request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &wait, sizeof(wait));
    }
    bool answered =
        WinHttpSendRequest(http->request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) &&
        WinHttpReceiveResponse(http->request, nullptr);
    // Clearing the due time disarms the response check; left set, it would let the watchdog close
    // the request while the body is being read. The old value is kept to classify a failure below.
    uint64_t due = http->responseDue.exchange(0);
    if (!answered) {
      uint64_t now = GetTickCount64();
      // The clock is compared as well as the flags, because a call can fail after the due time but
      // before the watchdog's next tick.
      if (http->expired || (http->deadline && now >= http->deadline)) return HttpPastDeadline;
      if (http->unanswered || (due && now >= due)) return HttpNoResponse;
      return HttpOpenFailed;
    }
    if (http->unanswered) return HttpNoResponse;  // the watchdog closed it just as the response came
    if (!IsRedirect(HttpStatusOf(http->request))) return HttpOpened;
    std::wstring next = ResolveRedirectAddress(current, LocationOf(http->request));
    Address from, to;
    // Each hop is judged against the address that sent it, not against the first one.
    if (!Crack(current, &from) || !Crack(next, &to) ||
        !UpdateRedirectAllowed(from.https, from.host, to.https, to.http, to.host)) {
      if (refused) *refused = next;
      http->Close();
      return HttpRedirectRefused;
    }
    current = next;
  }
  http->Close();
  return HttpTooManyRedirects;
}

namespace {

DWORD WINAPI BoundedWorkThread(LPVOID parameter) {
  // The thread owns the work from here, so it is freed even when the caller has stopped waiting.
  std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(parameter));
  (*work)();
  return 0;
}

}  // namespace

bool RunWithinDeadline(std::function<void()> work, uint64_t deadline) {
  auto* owned = new std::function<void()>(std::move(work));
  HANDLE thread = CreateThread(nullptr, 0, BoundedWorkThread, owned, 0, nullptr);
  // Without a thread the work runs on the caller's own, not bounded by the deadline, and counts as
  // ended.
  if (!thread) {
    (*owned)();
    delete owned;
    return true;
  }
  const DWORD kGraceMs = 1000;
  bool ended = WaitForSingleObject(thread, MsUntil(deadline) + kGraceMs) == WAIT_OBJECT_0;
  // Closing the handle does not stop the thread.
  CloseHandle(thread);
  return ended;
}

DWORD HttpStatusOf(HINTERNET request) {
  DWORD status = 0, size = sizeof(status);
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                           &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    return 0;
  }
  return status;
}

bool HttpContentLengthOf(HINTERNET request, uint64_t* length) {
  wchar_t text[32] = {};
  // One character is held back from the size, so the zeroed buffer keeps a terminator.
  DWORD size = sizeof(text) - sizeof(wchar_t);
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return false;
  }
  uint64_t value = 0;
  int digits = 0;
  for (const wchar_t* c = text; *c; ++c) {
    // Nineteen digits at most: 9999999999999999999 still fits in 64 bits, while a twentieth digit
    // could overflow. A sign, space or comma refuses the whole value, and `length` is then left
    // untouched.
    if (*c < L'0' || *c > L'9' || ++digits > 19) return false;
    value = value * 10 + static_cast<uint64_t>(*c - L'0');
  }
  if (digits == 0) return false;
  *length = value;
  return true;
}

HttpBodyRead ReadHttpBody(const HttpHandles& http, DWORD piece, uint64_t limit, uint64_t deadline, int receive,
                          const std::function<bool(const char*, DWORD)>& take) {
  HttpBodyRead result;
  // The handle is read once. If the watchdog closes it later, the WinHTTP calls below fail and the
  // `expired` test gives the reason.
  HINTERNET request = http.request;
  result.announced = request && HttpContentLengthOf(request, &result.length);
  std::vector<char> buffer(piece);
  auto end = [&](HttpBodyEnd how) {
    result.end = how;
    return result;
  };
  for (;;) {
    uint64_t now = GetTickCount64();
    if (now >= deadline || http.expired) return end(HttpBodyPastDeadline);
    uint64_t left = std::min<uint64_t>(deadline - now, 0x7FFFFFFF);
    if (receive > 0) left = std::min<uint64_t>(left, static_cast<uint64_t>(receive));
    DWORD wait = static_cast<DWORD>(left);
    // Set again on each pass, since the time left shrinks: with 30 s left and `receive` at 10000
    // the wait is 10 s, with 3 s left it is 3 s.
    WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_TIMEOUT, &wait, sizeof(wait));
    // Only what has arrived is read: a read of a whole piece waits until the piece is full.
    DWORD available = 0, read = 0;
    bool ok = WinHttpQueryDataAvailable(request, &available) != FALSE;
    if (ok && available > 0) ok = WinHttpReadData(request, buffer.data(), std::min(available, piece), &read) != FALSE;
    // Zero bytes available leaves `ok` true and `read` at 0, which is how the normal end of the
    // body shows.
    if (!ok || read == 0) {
      if (GetTickCount64() >= deadline || http.expired) return end(HttpBodyPastDeadline);
      // A failed read (the receive time-out, a reset) or an end short of the announced length cuts the body.
      if (!ok || (result.announced && result.received < result.length)) return end(HttpBodyCut);
      return end(HttpBodyEnded);
    }
    result.received += read;
    if (!take(buffer.data(), read)) return end(HttpBodyNotTaken);
    // Tested after the piece was handed over, so `take` has also seen the bytes that cross the
    // limit. With a limit of 100, 90 received and a piece of 20, it ends at 110; exactly 100 is
    // still accepted.
    if (result.received > limit) return end(HttpBodyOverLimit);
  }
}
