// Entry names of archives, read from their directory structures only; nothing is decompressed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Drawer/search/read_source.h"

struct ArchiveListing {
  std::vector<std::wstring> firstNames;  // first 256 distinct names, in the order met
  std::set<std::wstring> names;          // every distinct name

  bool HasNames() const { return !names.empty(); }
  // Normalises the name and drops system clutter before storing it.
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

// UTF-8 when the bytes decode strictly as UTF-8 (with or without the format's flag), else the ANSI
// code page; the flag no longer changes the result.
std::wstring DecodeArchiveName(const unsigned char* bytes, size_t count, bool forceUtf8);
// A ZIP entry name: the Unicode Path extra field when it belongs to the stored name, else the
// stored bytes (UTF-8 when the flag says so).
std::wstring DecodeZipName(const unsigned char* name, size_t nameLen, const unsigned char* extra, size_t extraLen,
                           bool utf8Flag);
uint32_t Crc32(const unsigned char* bytes, size_t count);
bool Read7zNumber(const unsigned char* data, size_t length, size_t& position, uint64_t& value);
uint64_t ReadU64At(const unsigned char* buffer, size_t offset);
uint32_t ReadU32At(const unsigned char* buffer, size_t offset);
uint16_t ReadU16At(const unsigned char* buffer, size_t offset);

// Strict UTF-8 (no overlong forms, surrogates or values past U+10FFFF); false on any fault.
bool DecodeUtf8Strict(const unsigned char* bytes, size_t count, std::wstring& out);
