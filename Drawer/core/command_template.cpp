#include "Drawer/core/command_template.h"

#include "common/command_line_quote.h"
#include "common/work_count.h"

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

const CommandPlaceholder* PlaceholderAt(const std::wstring& line, size_t i,
                                        const std::vector<CommandPlaceholder>& placeholders) {
  for (const CommandPlaceholder& p : placeholders) {
    if (!p.text.empty() && line.compare(i, p.text.size(), p.text) == 0) return &p;
  }
  return nullptr;
}

// True when the line goes on at i with back-slashes and then a double quote: back-slashes a path
// ends with would join them and change what the quote does.
bool QuoteFollows(const std::wstring& line, size_t i) {
  while (i < line.size() && line[i] == L'\\') ++i;
  return i < line.size() && line[i] == L'"';
}

// The path as it goes inside quotes: its trailing back-slashes doubled when a quote follows.
std::wstring BarePath(const std::wstring& path, bool quoteFollows) {
  if (!quoteFollows) return path;
  size_t n = path.size();
  while (n > 0 && path[n - 1] == L'\\') --n;
  return path + path.substr(n);
}

}  // namespace

std::wstring PlaceCommandPaths(const std::wstring& line, const std::vector<CommandPlaceholder>& placeholders,
                               bool* any) {
  if (any) *any = false;
  std::wstring out;
  size_t i = 0;
  bool program = true;  // the first argument knows no escapes
  while (i < line.size()) {
    if (IsBlank(line[i])) {
      out += line[i++];
      continue;
    }
    // One argument: `raw` as written with paths placed, `value` as CommandLineToArgvW gives it back.
    std::wstring raw, value;
    bool inQuotes = false, requote = false;
    while (i < line.size()) {
      if (const CommandPlaceholder* p = PlaceholderAt(line, i, placeholders)) {
        i += p->text.size();
        if (p->remove) continue;
        if (any) *any = true;
        value += p->path;
        if (inQuotes) {
          raw += BarePath(p->path, !program && QuoteFollows(line, i));
        } else {
          raw += p->path;
          requote = true;
        }
        continue;
      }
      wchar_t c = line[i];
      if (!inQuotes && IsBlank(c)) break;
      if (c == L'\\' && !program) {
        size_t run = 0;
        while (i + run < line.size() && line[i + run] == L'\\') ++run;
        raw.append(run, L'\\');
        i += run;
        if (i < line.size() && line[i] == L'"') {
          value.append(run / 2, L'\\');
          if (run % 2 == 1) {  // an escaped quote
            value += L'"';
            raw += L'"';
            ++i;
          }
        } else {
          value.append(run, L'\\');
        }
        continue;
      }
      if (c == L'"') {
        if (inQuotes && !program && i + 1 < line.size() && line[i + 1] == L'"') {
          value += L'"';
          raw += L"\"\"";
          i += 2;
          continue;
        }
        inQuotes = !inQuotes;
        raw += c;
        ++i;
        continue;
      }
      value += c;
      raw += c;
      ++i;
    }
    out += requote ? QuoteCommandLineArgument(value) : raw;
    program = false;
  }
  return out;
}

std::wstring PlaceOrAppendPath(const std::wstring& command, const std::vector<CommandPlaceholder>& placeholders,
                               const std::wstring& path) {
  bool any = false;
  std::wstring out = PlaceCommandPaths(command, placeholders, &any);
  if (!any) out += L" " + QuoteCommandLineArgument(path);
  return out;
}

std::wstring ExpandOpenCommand(const std::wstring& command, const std::wstring& path) {
  return PlaceOrAppendPath(command, {{L"%1", path, false}, {L"%L", path, false}, {L"%*", L"", true}}, path);
}

namespace {

const size_t kProgramNameMax = 259;  // the longest path a program is started from, its terminator not counted

struct ProgramCandidate {
  std::wstring name;
  size_t end;  // where the name ends in the line, a closing quote included
};

// A quoted name alone; otherwise each prefix up to a blank or tab, shortest first, then the whole line.
// Prefixes longer than a path can be are no program: a long line of blanks is not a long list of names.
std::vector<ProgramCandidate> ProgramCandidates(const std::wstring& line, size_t begin) {
  std::vector<ProgramCandidate> out;
  if (begin < line.size() && line[begin] == L'"') {
    size_t close = line.find(L'"', begin + 1);
    if (close == std::wstring::npos) return {{line.substr(begin + 1), line.size()}};
    return {{line.substr(begin + 1, close - begin - 1), close + 1}};
  }
  const size_t last = line.size() - begin > kProgramNameMax ? begin + kProgramNameMax : line.size();
  for (size_t end = begin + 1; end <= last; ++end) {
    if (end < line.size() && !IsBlank(line[end])) continue;
    if (!IsBlank(line[end - 1])) out.push_back({line.substr(begin, end - begin), end});
  }
  CountWork(1 + (last - begin) + out.size());
  return out;
}

bool IsBareName(const std::wstring& name) {
  if (name.empty() || name[0] == L'\\' || name[0] == L'/') return false;
  return !(name.size() >= 2 && name[1] == L':');
}

bool IsFullPath(const std::wstring& name) {
  if (name.size() >= 3 && name[1] == L':' && (name[2] == L'\\' || name[2] == L'/')) return true;
  return name.size() >= 2 && (name[0] == L'\\' || name[0] == L'/') && (name[1] == L'\\' || name[1] == L'/');
}

bool LacksExtension(const std::wstring& name) {
  size_t slash = name.find_last_of(L"\\/");
  size_t dot = name.rfind(L'.');
  return dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash);
}

std::wstring FindProgram(const std::wstring& name, const ProgramFiles& files) {
  if (IsBareName(name)) return files.onSearchPath(name);
  if (!IsFullPath(name)) return std::wstring();
  if (files.isFile(name)) return name;
  if (LacksExtension(name) && files.isFile(name + L".exe")) return name + L".exe";
  return std::wstring();
}

}  // namespace

bool ResolveCommandProgram(const std::wstring& line, const ProgramFiles& files, std::wstring* program,
                           std::wstring* launchLine) {
  size_t begin = 0;
  while (begin < line.size() && IsBlank(line[begin])) ++begin;
  for (const ProgramCandidate& c : ProgramCandidates(line, begin)) {
    std::wstring found = FindProgram(c.name, files);
    if (found.empty()) continue;
    *program = found;
    bool quoted = line[begin] == L'"';
    if (quoted || c.name.find_first_of(L" \t") == std::wstring::npos) {
      *launchLine = line;
    } else {
      *launchLine = line.substr(0, begin) + L"\"" + c.name + L"\"" + line.substr(c.end);
    }
    return true;
  }
  return false;
}

std::wstring FullPathFolders(const std::wstring& searchPath) {
  std::wstring kept;
  size_t start = 0;
  while (start <= searchPath.size()) {
    size_t end = searchPath.find(L';', start);
    if (end == std::wstring::npos) end = searchPath.size();
    std::wstring folder = searchPath.substr(start, end - start);
    if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"') folder = folder.substr(1, folder.size() - 2);
    if (IsFullPath(folder)) {
      if (!kept.empty()) kept += L';';
      kept += folder;
    }
    start = end + 1;
  }
  return kept;
}
