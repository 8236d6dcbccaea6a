// The host benchmarks' input: a whole file read into memory.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// False when the file cannot be opened.
inline bool ReadWholeFile(const char* path, std::string* text) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  std::vector<char> block(1 << 20);
  size_t got;
  while ((got = std::fread(block.data(), 1, block.size(), f)) > 0) text->append(block.data(), got);
  std::fclose(f);
  return true;
}
