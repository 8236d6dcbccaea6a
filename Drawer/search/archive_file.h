// Entry names of archives, read from their directory structures only; nothing is decompressed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Drawer/search/read_source.h"

// Every distinct name back to back in one buffer, found again through an open-addressed table of
// their hashes: a name costs no allocation of its own.
struct NameTable {
  std::wstring chars;
  std::vector<uint32_t> starts{0};  // name i is chars[starts[i], starts[i + 1])
  std::vector<uint32_t> slots;      // 0 empty, else a name's index + 1

  size_t size() const { return starts.size() - 1; }
  bool Contains(const wchar_t* p, size_t n) const;
  // Keeps the name appended to `chars` from `at` on when it is new, else takes it back; true when new.
  bool KeepPending(size_t at);
};

// Names longer than this keep their start and their end around "…".
const size_t kArchiveNameMax = 4096;
const size_t kArchiveNameTail = 1024;

struct ArchiveListing {
  std::vector<std::wstring> firstNames;  // first 256 distinct names, in the order met
  std::set<std::wstring> names;          // every distinct name, unless firstOnly
  // Set before listing when only the first names, the count and look-ups are wanted (the peek):
  // the distinct names then go to a NameTable instead of `names`.
  bool firstOnly = false;
  NameTable table;

  bool HasNames() const { return DistinctCount() > 0; }
  size_t DistinctCount() const { return firstOnly ? table.size() : names.size(); }
  bool HasName(const std::wstring& name) const;
  // Normalises the name, drops system clutter and cuts an over-long name before storing it.
  void AddEntry(const wchar_t* chars, size_t length);
  void AddEntry(const std::wstring& name) { AddEntry(name.data(), name.size()); }
};

struct ArchiveFile {
  ReadSource* file = nullptr;  // not owned
  uint64_t size = 0;           // greater than 0

  // extension: with its dot, or null.
  bool ListEntries(ArchiveListing& listing, const wchar_t* extension);
  bool ListZip(ArchiveListing& listing);
  bool ListTar(ArchiveListing& listing);
  bool List7z(ArchiveListing& listing);
  bool ListRar4(ArchiveListing& listing);
  bool ListRar5(ArchiveListing& listing);
  bool ListCab(ArchiveListing& listing);
  bool ListIso(ArchiveListing& listing);
  bool ReadAt(uint64_t offset, void* buffer, size_t count);
};

// UTF-8 when the bytes decode strictly as UTF-8 and the format says so (forceUtf8), or they are
// ASCII, or they hold a character above U+07FF; else the ANSI code page.
std::wstring DecodeArchiveName(const unsigned char* bytes, size_t count, bool forceUtf8);
// As DecodeArchiveName, into `out` (whose buffer a walk reuses from entry to entry).
void DecodeArchiveNameInto(const unsigned char* bytes, size_t count, bool forceUtf8, std::wstring& out);
// A ZIP entry name: the Unicode Path extra field (UTF-8) when it belongs to the stored name, else
// the stored bytes (UTF-8 when the flag says so).
std::wstring DecodeZipName(const unsigned char* name, size_t nameLen, const unsigned char* extra, size_t extraLen,
                           bool utf8Flag);
void DecodeZipNameInto(const unsigned char* name, size_t nameLen, const unsigned char* extra, size_t extraLen,
                       bool utf8Flag, std::wstring& out);
uint32_t Crc32(const unsigned char* bytes, size_t count);
bool Read7zNumber(const unsigned char* data, size_t length, size_t& position, uint64_t& value);
uint64_t ReadU64At(const unsigned char* buffer, size_t offset);
uint32_t ReadU32At(const unsigned char* buffer, size_t offset);
uint16_t ReadU16At(const unsigned char* buffer, size_t offset);

// Strict UTF-8 (no overlong forms, surrogates or values past U+10FFFF); false on any fault.
bool DecodeUtf8Strict(const unsigned char* bytes, size_t count, std::wstring& out);
