/*
 * Turns manifest text into an ordered list of entries and answers the update code's yes/no
 * questions about check times, addresses and digests. UpdateRedirectAllowed builds on
 * UpdateAddressAllowed and adds the comparison with the address that redirected. Both digest tests
 * go through NormalizeHexDigest but take an unusable digest differently: an offer without one is
 * no update, while a download without one is refused.
 */
#include "common/update_manifest.h"

#include "common/crash_names.h"
#include "common/hex_digest.h"
#include "common/utf.h"
#include "common/work_count.h"

#include <map>

std::wstring UpdateManifest::Get(const wchar_t* key) const {
  for (const auto& entry : entries) {
    if (entry.first == key) return entry.second;
  }
  return std::wstring();
}

UpdateManifest ParseUpdateManifest(const std::string& body) {
  UpdateManifest manifest;
  std::map<std::wstring, size_t> entryOf;  // a key met again replaces its value in one look-up
  size_t start = 0;
  while (start <= body.size()) {
    CountWork(1);
    size_t end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    size_t length = end - start;
    // The length test comes first because an empty line at the start of the body has no character
    // before it to look at.
    if (length > 0 && body[start + length - 1] == '\r') --length;
    std::string line = body.substr(start, length);
    size_t equals = line.find('=');
    if (equals != std::string::npos && equals > 0) {
      std::wstring key = Utf8ToWide(line.data(), equals);
      std::wstring value = Utf8ToWide(line.data() + equals + 1, line.size() - equals - 1);
      auto at = entryOf.find(key);
      if (at != entryOf.end()) {
        manifest.entries[at->second].second = value;
      } else {
        entryOf.emplace(key, manifest.entries.size());
        manifest.entries.emplace_back(key, value);
      }
    }
    // A body that ends in a newline still gets one last pass with an empty line, which adds no
    // entry.
    if (end == body.size()) break;
    start = end + 1;
  }
  return manifest;
}

bool UpdateCheckStillFresh(uint64_t lastCheck, uint64_t now) {
  if (lastCheck == 0 || now < lastCheck) return false;
  // The limit is 24 * 3600 * 10,000,000 - 1, so a check exactly 24 hours old is no longer fresh.
  return now - lastCheck <= 863999999999ull;
}

bool UpdateAddressAllowed(bool https, bool http, const std::wstring& host) {
  if (https) return true;
  return http && IsLoopbackHost(host);
}

namespace {

bool SameHost(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    wchar_t x = a[i], y = b[i];
    if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x - L'A' + L'a');
    if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y - L'A' + L'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

bool UpdateRedirectAllowed(bool fromHttps, const std::wstring& fromHost, bool toHttps, bool toHttp,
                           const std::wstring& toHost) {
  if (!SameHost(fromHost, toHost)) return false;
  if (fromHttps && !toHttps) return false;
  return UpdateAddressAllowed(toHttps, toHttp, toHost);
}

std::wstring ResolveRedirectAddress(const std::wstring& from, const std::wstring& location) {
  size_t scheme = location.find(L"://");
  if (scheme != std::wstring::npos && location.find_first_of(L"/?#") > scheme) return location;
  size_t fromScheme = from.find(L"://");
  if (fromScheme == std::wstring::npos) return location;
  if (location.compare(0, 2, L"//") == 0) return from.substr(0, fromScheme + 1) + location;
  size_t pathStart = from.find(L'/', fromScheme + 3);
  std::wstring origin = pathStart == std::wstring::npos ? from : from.substr(0, pathStart);
  if (!location.empty() && location[0] == L'/') return origin + location;
  std::wstring path = pathStart == std::wstring::npos ? L"/" : from.substr(pathStart);
  path = path.substr(0, path.find_first_of(L"?#"));
  return origin + path.substr(0, path.rfind(L'/') + 1) + location;
}

bool UpdateDigestDiffers(const std::wstring& manifestSha, const std::wstring& installedSha) {
  std::wstring offered = NormalizeHexDigest(manifestSha);
  if (offered.empty()) return false;
  // An installed digest that normalises to empty differs from any usable offer, so the offer
  // counts as an update.
  return offered != NormalizeHexDigest(installedSha);
}

bool DownloadDigestMatches(const std::wstring& expectedSha, const std::wstring& computed) {
  std::wstring expected = NormalizeHexDigest(expectedSha);
  return expected.size() == 64 && expected == computed;
}
