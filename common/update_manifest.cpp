#include "common/update_manifest.h"

#include "common/crash_names.h"
#include "common/hex_digest.h"
#include "common/utf.h"

std::wstring UpdateManifest::Get(const wchar_t* key) const {
  for (const auto& entry : entries) {
    if (entry.first == key) return entry.second;
  }
  return std::wstring();
}

UpdateManifest ParseUpdateManifest(const std::string& body) {
  UpdateManifest manifest;
  size_t start = 0;
  while (start <= body.size()) {
    size_t end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    size_t length = end - start;
    if (length > 0 && body[start + length - 1] == '\r') --length;
    std::string line = body.substr(start, length);
    size_t equals = line.find('=');
    if (equals != std::string::npos && equals > 0) {
      std::wstring key = Utf8ToWide(line.data(), equals);
      std::wstring value = Utf8ToWide(line.data() + equals + 1, line.size() - equals - 1);
      bool replaced = false;
      for (auto& entry : manifest.entries) {
        if (entry.first == key) {
          entry.second = value;
          replaced = true;
          break;
        }
      }
      if (!replaced) manifest.entries.emplace_back(key, value);
    }
    if (end == body.size()) break;
    start = end + 1;
  }
  return manifest;
}

bool UpdateCheckStillFresh(uint64_t lastCheck, uint64_t now) {
  if (lastCheck == 0 || now < lastCheck) return false;
  return now - lastCheck <= 863999999999ull;
}

bool UpdateAddressAllowed(bool https, bool http, const std::wstring& host) {
  if (https) return true;
  return http && IsLoopbackHost(host);
}

bool UpdateDigestDiffers(const std::wstring& manifestSha, const std::wstring& installedSha) {
  std::wstring offered = NormalizeHexDigest(manifestSha);
  if (offered.empty()) return false;
  return offered != NormalizeHexDigest(installedSha);
}

bool DownloadDigestMatches(const std::wstring& expectedSha, const std::wstring& computed) {
  std::wstring expected = NormalizeHexDigest(expectedSha);
  return expected.size() == 64 && expected == computed;
}
