/*
 * Builds and takes apart the command lines for the hand-over as plain strings; nothing is launched
 * here.
 */
#include "Drawer/core/reveal_command.h"

#include "Drawer/core/command_template.h"
#include "Drawer/core/locations.h"

std::wstring ExpandRevealTemplate(const std::wstring& templ, const std::wstring& file, const std::wstring& dir) {
  return PlaceCommandPaths(templ, {{L"{file}", file, false}, {L"{dir}", dir, false}}, nullptr);
}

std::wstring ExpandFolderHandler(const std::wstring& handler, const std::wstring& path) {
  return PlaceOrAppendPath(handler, {{L"%1", path, false}, {L"%*", L"", true}}, path);
}

std::wstring FirstCommandToken(const std::wstring& line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
  if (i < line.size() && line[i] == L'"') {
    size_t end = line.find(L'"', i + 1);
    // An opening quote that is never closed takes the rest of the line.
    return line.substr(i + 1, end == std::wstring::npos ? std::wstring::npos : end - i - 1);
  }
  // On a blank line i equals the size, which substr accepts, giving an empty token.
  size_t end = line.find_first_of(L" \t", i);
  return line.substr(i, end == std::wstring::npos ? std::wstring::npos : end - i);
}

std::wstring RevealFolderOf(const std::wstring& path) {
  std::wstring parent = ParentLocation(path);
  // With This PC as the parent, the first three characters are the drive root: C:\a.txt gives C:\.
  if (IsThisPc(parent)) return path.substr(0, 3);
  return parent;
}
