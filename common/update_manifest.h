// The update manifest and the rules of the update probe (no system calls).
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Ordered key=value pairs; a later duplicate key replaces the earlier value in place.
struct UpdateManifest {
  std::vector<std::pair<std::wstring, std::wstring>> entries;
  // The value of the key, or empty when it is missing.
  std::wstring Get(const wchar_t* key) const;
};

// A body read stops once it holds more than this many bytes.
const size_t kManifestReadLimit = 65536;

// UTF-8 lines split at "\n" (a trailing "\r" removed); each line with "=" after its first character is split
// at the first "="; keys and values kept exactly.
UpdateManifest ParseUpdateManifest(const std::string& body);

// True when a silent probe is skipped: a stored check time that is set, not in the future and less than
// 24 hours ago (100-ns units).
bool UpdateCheckStillFresh(uint64_t lastCheck, uint64_t now);

// Manifests and downloads go over HTTPS, or plain HTTP only to the loopback.
bool UpdateAddressAllowed(bool https, bool http, const std::wstring& host);

// A redirect is followed only to the same host (letters in either case), never from HTTPS to plain HTTP,
// and only to an address the rule above accepts.
bool UpdateRedirectAllowed(bool fromHttps, const std::wstring& fromHost, bool toHttps, bool toHttp,
                           const std::wstring& toHost);

// The address a Location header names, resolved against the address that answered with it: absolute
// addresses stay, "//host/..." takes the scheme, "/path" the scheme and host, other texts replace the
// last path segment.
std::wstring ResolveRedirectAddress(const std::wstring& from, const std::wstring& location);

// UpdateCheckCut and UpdateDownloadCut: the server stopped sending before the end of the body.
// UpdateCheckUnreadable: the server answered with no manifest to trust (an error page, a redirect loop,
// junk, nothing, or more than the size limit).
enum UpdateCheckResult {
  UpdateNoUrl = 0,
  UpdateCheckFailed = 1,
  UpdateUpToDate = 2,
  UpdateFound = 3,
  UpdateCheckCut = 4,
  UpdateCheckUnreadable = 5
};
enum UpdateDownloadResult { UpdateDownloadFailed = 4, UpdateVerifyFailed = 5, UpdateReady = 6, UpdateDownloadCut = 7 };

// Up to date when the manifest has no digest or its digest equals the installed one (both normalised).
bool UpdateDigestDiffers(const std::wstring& manifestSha, const std::wstring& installedSha);

// A download is good only with exactly 64 expected digits equal to the computed digest.
bool DownloadDigestMatches(const std::wstring& expectedSha, const std::wstring& computed);
