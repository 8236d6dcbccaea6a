/*
 * Hashes a file with SHA-256 in 64 KiB reads and returns the digest as hex text. The path and
 * own-program variants only find and open the file, then end in FileDigest. A failure gives an
 * empty string, so two failed digests compare equal unless the caller tests for empty first.
 */
#include "common/file_digest.h"

#include <bcrypt.h>

#include <vector>

#include "common/hex_digest.h"
#include "common/long_path.h"

std::wstring FileDigest(HANDLE file) {
  BCRYPT_ALG_HANDLE provider = nullptr;
  if (BCryptOpenAlgorithmProvider(&provider, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) return std::wstring();
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool ok = BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, 0) == 0;
  std::vector<BYTE> buffer(65536);
  // A failed read leaves a partial digest, which must never be stored.
  for (int chunk = 0; ok && chunk < (1 << 20); ++chunk) {
    DWORD read = 0;
    if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
      ok = false;
      break;
    }
    if (read == 0) break;
    ok = BCryptHashData(hash, buffer.data(), read, 0) == 0;
  }
  uint8_t digest[32] = {};
  if (ok) ok = BCryptFinishHash(hash, digest, sizeof(digest), 0) == 0;
  // The hash handle is still null when its creation failed, while the provider is open on each
  // path that gets here.
  if (hash) BCryptDestroyHash(hash);
  BCryptCloseAlgorithmProvider(provider, 0);
  return ok ? FormatDigestHex(digest) : std::wstring();
}

std::wstring FileDigestOfPath(const std::wstring& path) {
  HANDLE file = CreateFileW(LongPathForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::wstring();
  std::wstring digest = FileDigest(file);
  CloseHandle(file);
  return digest;
}

std::wstring OwnFileDigest() {
  // The program may lie deeper than MAX_PATH: the buffer grows up to the longest path there is.
  for (DWORD size = 512; size <= 32768; size *= 2) {
    std::vector<wchar_t> path(size);
    DWORD n = GetModuleFileNameW(nullptr, path.data(), size);
    if (n == 0) return std::wstring();
    // A result equal to the size means the path was cut, so the next round doubles the buffer:
    // 512, 1024, up to 32768.
    if (n < size) return FileDigestOfPath(std::wstring(path.data(), n));
  }
  return std::wstring();
}
