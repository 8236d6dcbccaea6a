// Legacy Office documents: the compound-file container, and the text walkers of Word documents
// (piece table), Excel workbooks (shared strings) and PowerPoint files (text atoms).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Built over bytes owned by the caller, which must outlive it.
struct CompoundFile {
  const unsigned char* data = nullptr;
  uint64_t size = 0;
  bool ok = false;
  uint64_t sectorSize = 0;
  uint64_t miniSectorSize = 0;
  uint32_t miniStreamCutoff = 0;
  std::vector<uint32_t> fat;
  std::vector<uint32_t> miniFat;
  std::string miniStream;
  std::string directory;

  void Open(const unsigned char* bytes, uint64_t length);
  // The first stream entry of that exact name; an empty stream of declared size 0 counts as read.
  bool ReadStream(const std::wstring& name, std::string& out) const;
  // wanted 0: the whole chain. Copies what lies in the file.
  void ReadChain(uint32_t first, uint64_t wanted, const std::vector<uint32_t>& table, uint64_t sector,
                 std::string& out) const;
  bool ReadU32At(uint64_t offset, uint32_t& value) const;
};

// The chain's sector numbers: stops at a marker, a number past the table, a sector met before, or
// after table length + 1 steps.
void CollectCfbChain(uint32_t first, const std::vector<uint32_t>& table, std::vector<uint32_t>& out);

struct SegmentReader {
  std::vector<std::pair<const unsigned char*, size_t>> segments;
  size_t segment = 0;
  size_t offset = 0;
};
// n bytes from the cursor across segment ends (dest may be null to skip); false when they run out
// first, also when the cursor is already past the last segment.
bool SegmentReaderRead(SegmentReader& reader, void* dest, size_t n);

void ExtractPptText(const unsigned char* records, size_t length, int depth, std::string& out);

bool ExtractDocText(const unsigned char* data, size_t size, std::string& out);
bool ExtractXlsText(const unsigned char* data, size_t size, std::string& out);
bool ExtractPptFileText(const unsigned char* data, size_t size, std::string& out);
