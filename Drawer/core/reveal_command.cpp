#include "Drawer/core/reveal_command.h"

#include <vector>

#include "common/command_line_quote.h"
#include "Drawer/core/locations.h"

namespace {

struct Placeholder {
  std::wstring text;
  std::wstring path;  // inserted quoted
  bool remove;        // dropped instead
};

// Replaces each placeholder where it stands, scanning the original text once.
std::wstring Substitute(const std::wstring& text, const std::vector<Placeholder>& placeholders, bool* any) {
  std::wstring out;
  size_t i = 0;
  if (any) *any = false;
  while (i < text.size()) {
    const Placeholder* hit = nullptr;
    for (const Placeholder& p : placeholders) {
      if (text.compare(i, p.text.size(), p.text) == 0) {
        hit = &p;
        break;
      }
    }
    if (!hit) {
      out += text[i++];
      continue;
    }
    size_t end = i + hit->text.size();
    if (hit->remove) {
      i = end;
      continue;
    }
    if (any) *any = true;
    bool quoted = !out.empty() && out.back() == L'"' && end < text.size() && text[end] == L'"';
    if (quoted) {
      out.pop_back();
      ++end;
    }
    out += QuoteCommandLineArgument(hit->path);
    i = end;
  }
  return out;
}

}  // namespace

std::wstring ExpandRevealTemplate(const std::wstring& templ, const std::wstring& file, const std::wstring& dir) {
  return Substitute(templ, {{L"{file}", file, false}, {L"{dir}", dir, false}}, nullptr);
}

std::wstring ExpandFolderHandler(const std::wstring& handler, const std::wstring& path) {
  bool any = false;
  std::wstring out = Substitute(handler, {{L"%1", path, false}, {L"%*", L"", true}}, &any);
  if (!any) out += L" " + QuoteCommandLineArgument(path);
  return out;
}

std::wstring FirstCommandToken(const std::wstring& line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
  if (i < line.size() && line[i] == L'"') {
    size_t end = line.find(L'"', i + 1);
    return line.substr(i + 1, end == std::wstring::npos ? std::wstring::npos : end - i - 1);
  }
  size_t end = line.find_first_of(L" \t", i);
  return line.substr(i, end == std::wstring::npos ? std::wstring::npos : end - i);
}

std::wstring RevealFolderOf(const std::wstring& path) {
  std::wstring parent = ParentLocation(path);
  if (IsThisPc(parent)) return path.substr(0, 3);
  return parent;
}
