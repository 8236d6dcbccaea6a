// Tar members as a ustar writer lays them out, checksum included, for tests of the readers.
#pragma once
#include <cstdio>
#include <cstring>
#include <string>

inline std::string TarHeader(const std::string& name, size_t size, char type = '0') {
  std::string h(512, '\0');
  std::memcpy(&h[0], name.data(), name.size() < 100 ? name.size() : 100);
  char octal[13];
  std::snprintf(octal, sizeof octal, "%011zo", size);
  std::memcpy(&h[124], octal, 11);
  h[156] = type;
  std::memcpy(&h[257], "ustar", 5);
  std::memset(&h[148], ' ', 8);
  unsigned sum = 0;
  for (unsigned char c : h) sum += c;
  std::snprintf(octal, sizeof octal, "%06o", sum);
  std::memcpy(&h[148], octal, 7);
  return h;
}

// The header and its data, padded to whole blocks.
inline std::string TarEntry(const std::string& name, const std::string& data, char type = '0') {
  std::string e = TarHeader(name, data.size(), type) + data;
  e.resize((e.size() + 511) / 512 * 512, '\0');
  return e;
}
