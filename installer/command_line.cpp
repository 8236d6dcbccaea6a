/*
 * Takes command lines apart as plain text, and builds and compares program paths. The switches are
 * looked up in what ArgumentText returns, so a folder name in the program path cannot set one.
 */
#include "installer/command_line.h"

#include <cwctype>

std::wstring ArgumentText(const std::wstring& commandLine) {
  size_t i = 0;
  if (!commandLine.empty() && commandLine[0] == L'"') {
    size_t close = commandLine.find(L'"', 1);
    // Without a closing quote the whole line counts as the path and no arguments remain.
    i = close == std::wstring::npos ? commandLine.size() : close + 1;
  } else {
    while (i < commandLine.size() && commandLine[i] > L' ') ++i;
  }
  while (i < commandLine.size() && commandLine[i] <= L' ') ++i;
  return commandLine.substr(i);
}

InstallerSwitches ReadSwitches(const std::wstring& arguments) {
  auto has = [&](const wchar_t* text) { return arguments.find(text) != std::wstring::npos; };
  InstallerSwitches s;
  s.uninstall = has(L"/uninstall") || has(L"--uninstall") || has(L"-u");
  s.silent = has(L"/silent") || has(L"--silent") || has(L"-s") || has(L"-y");
  return s;
}

std::wstring QuotedProgramPath(const std::wstring& folder, const std::wstring& fileName) {
  return L"\"" + folder + L"\\" + fileName + L"\"";
}

std::wstring CommandLineProgram(const std::wstring& commandLine) {
  size_t start = 0;
  while (start < commandLine.size() && commandLine[start] <= L' ') ++start;
  if (start < commandLine.size() && commandLine[start] == L'"') {
    size_t close = commandLine.find(L'"', start + 1);
    // A missing closing quote takes everything after the opening one.
    return commandLine.substr(start + 1, close == std::wstring::npos ? std::wstring::npos : close - start - 1);
  }
  size_t end = start;
  while (end < commandLine.size() && commandLine[end] > L' ') ++end;
  return commandLine.substr(start, end - start);
}

bool SameProgramPath(const std::wstring& a, const std::wstring& b) {
  // Empty paths never match, not even each other, so a shortcut whose target could not be read is
  // not taken for ours.
  if (a.empty() || a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Only the text is compared: "C:/A" equals "c:\a", but short names and ".." are not resolved.
    wchar_t x = a[i] == L'/' ? L'\\' : static_cast<wchar_t>(std::towlower(a[i]));
    wchar_t y = b[i] == L'/' ? L'\\' : static_cast<wchar_t>(std::towlower(b[i]));
    if (x != y) return false;
  }
  return true;
}
