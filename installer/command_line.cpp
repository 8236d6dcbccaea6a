#include "installer/command_line.h"

std::wstring ArgumentText(const std::wstring& commandLine) {
  size_t i = 0;
  if (!commandLine.empty() && commandLine[0] == L'"') {
    size_t close = commandLine.find(L'"', 1);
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
