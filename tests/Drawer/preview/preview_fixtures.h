// Fixture files of the preview tests: the documents folder beside the sources (host) or copied beside
// the test programs (Windows).
#pragma once
#include <fstream>
#include <sstream>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace previewtest {

inline std::string FixturePath(const std::string& name) {
#ifdef _WIN32
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring dir(self);
  dir.resize(dir.find_last_of(L'\\') + 1);
  std::string narrow;
  for (wchar_t c : dir) narrow.push_back(static_cast<char>(c));  // the bin folder's path is ASCII
  return narrow + "previewdocs\\" + name;
#else
  return std::string(PREVIEW_DOCUMENTS) + "/" + name;
#endif
}

inline std::string Fixture(const std::string& name) {
  std::ifstream in(FixturePath(name), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace previewtest
