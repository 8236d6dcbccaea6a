// Any bytes as an update manifest: parse, look up the keys the updater uses and compare the digests.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/update_manifest.h"
#include "tests/support/fuzz_work_budget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWorkBudget budget(size);
  UpdateManifest manifest = ParseUpdateManifest(std::string(reinterpret_cast<const char*>(data), size));
  std::wstring sha = manifest.Get(L"sha256");
  UpdateDigestDiffers(sha, manifest.Get(L"version"));
  DownloadDigestMatches(sha, manifest.Get(L"url"));
  return 0;
}
