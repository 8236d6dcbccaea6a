// Prints the lines of a file (or standard input) whose text the drawer's query rule accepts:
// every word matches, plain words ignoring case, "re:" words as patterns. -c prints the count.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Drawer/search/pattern.h"
#include "Drawer/search/query_match.h"
#include "Drawer/search/text_find.h"
#include "common/utf.h"

namespace {

// A line is matched on its first block at most (as the drawer's readers cap what they take in);
// the rest of a longer line is skipped unread into memory.
const size_t kBlock = 1 << 20;

}  // namespace

int main(int argc, char** argv) {
  bool countOnly = false;
  int arg = 1;
  if (arg < argc && std::string(argv[arg]) == "-c") {
    countOnly = true;
    ++arg;
  }
  if (argc - arg < 1 || argc - arg > 2) {
    std::fprintf(stderr, "usage: match_lines [-c] query [file]\n");
    return 2;
  }
  std::string query = argv[arg];
  QueryMatcher matcher;
  const std::wstring wideQuery = Utf8ToWide(query.data(), query.size());
  if (QueryRefusesPattern(wideQuery)) {
    std::fprintf(stderr, "match_lines: re: pattern too long to search\n");
    return 2;
  }
  PrepareQuery(wideQuery, true, matcher);
  // The longest plain ASCII word: a line without it in its bytes cannot match, so only the lines
  // it is found in are converted and matched.
  // A pattern's required run serves the same way (its letters are lower-case already).
  // A folded word's letter that a unit beyond ASCII folds into (k, s) may stand in the bytes as that
  // unit's UTF-8 form: lines holding such a form are matched too (`extras`). A word beyond ASCII
  // gives its longest run of letters without such partners.
  std::string probe;
  std::vector<std::string> extras;
  bool probeWhole = false;  // the probe is a whole plain word, not a run of it
  for (const QueryWord& w : matcher.words) {
    std::vector<uint32_t> units;
    if (w.viaNeedle && (w.needle.fold == CaseFoldTable() || w.pattern)) {
      units.assign(w.needle.units.begin(), w.needle.units.end());
    } else if (w.pattern && !w.viaNeedle) {
      units = GetCompiledPattern(w.keyword).required;
    }
    const bool folded = w.viaNeedle && !w.pattern;
    bool ascii = true;
    for (uint32_t u : units) ascii = ascii && u < 0x80 && u != '\n';
    std::string run, best;
    std::vector<std::string> forms;
    if (ascii) {
      best.assign(units.begin(), units.end());
      for (size_t i = 0; folded && i < best.size(); ++i) {
        if (!FoldsIntoAscii(best[i]) || best.find(best[i]) < i) continue;
        for (std::string& f : Utf8FoldingIntoAscii(best[i])) forms.push_back(std::move(f));
      }
    } else {
      for (size_t i = 0; i <= units.size(); ++i) {
        const uint32_t u = i < units.size() ? units[i] : 0;
        if (i == units.size() || u >= 0x80 || u == '\n' || (folded && FoldsIntoAscii(static_cast<char>(u)))) {
          if (run.size() > best.size()) best = run;
          run.clear();
          continue;
        }
        run += static_cast<char>(u);
      }
    }
    if (best.size() <= probe.size()) continue;
    probe = best;
    extras = std::move(forms);
    probeWhole = ascii && !w.pattern;
  }
  // A query of that one plain word: finding it decides the line.
  const bool probeDecides = probeWhole && matcher.words.size() == 1;
  FILE* in = stdin;
  if (argc - arg == 2) {
    in = std::fopen(argv[arg + 1], "rb");
    if (!in) return 2;
  }
  // Blocks of the input; a line cut by a block's end is carried to the front of the next.
  std::vector<char> buffer(kBlock);
  std::vector<char16_t> units;
  size_t kept = 0;
  long long matched = 0;
  // A query of patterns only matches a line of ASCII bytes as it stands, unconverted.
  bool patternsOnly = !matcher.words.empty();
  for (const QueryWord& w : matcher.words) patternsOnly = patternsOnly && w.pattern && !w.viaNeedle;
  auto line = [&](const char* p, size_t n, bool known = false) {
    bool ok = known;
    int asIs = ok || !patternsOnly ? -1 : QueryMatchesAscii(matcher, p, n);
    if (asIs >= 0) {
      ok = asIs == 1;
    } else if (!ok) {
      if (units.size() < n) units.resize(n);
      size_t length = Utf8ToUtf16Units(p, n, units.data());
      ok = QueryMatches(matcher, units.data(), length);
    }
    if (ok) {
      ++matched;
      if (!countOnly) {
        std::fwrite(p, 1, n, stdout);
        std::fputc('\n', stdout);
      }
    }
  };
  bool skipping = false;  // inside the rest of a line longer than a block
  for (;;) {
    if (kept == buffer.size()) {
      line(buffer.data(), kept);
      kept = 0;
      skipping = true;
    }
    size_t got = std::fread(buffer.data() + kept, 1, buffer.size() - kept, in);
    size_t end = kept + got;
    const char* p = buffer.data();
    size_t begin = 0;
    if (skipping) {
      const void* nl = std::memchr(p, '\n', end);
      if (!nl) {
        if (got == 0) break;
        continue;
      }
      begin = static_cast<size_t>(static_cast<const char*>(nl) - p) + 1;
      skipping = false;
    }
    if (!probe.empty()) {
      const char* last = static_cast<const char*>(memrchr(p, '\n', end));
      size_t limit = last ? static_cast<size_t>(last - p) + 1 : 0;
      auto findExtra = [&](size_t k, size_t from) {  // memchr for the lead byte outruns memmem
        const std::string& form = extras[k];
        while (from + form.size() <= limit) {
          const void* at = std::memchr(p + from, form[0], limit - from - form.size() + 1);
          if (!at) break;
          from = static_cast<size_t>(static_cast<const char*>(at) - p);
          if (std::memcmp(p + from, form.data(), form.size()) == 0) return from;
          ++from;
        }
        return limit;
      };
      std::vector<size_t> nextExtra(extras.size());
      for (size_t k = 0; k < extras.size(); ++k) nextExtra[k] = begin < limit ? findExtra(k, begin) : limit;
      while (begin < limit) {
        size_t hit = FindAsciiNoCase(p, limit, begin, probe);
        bool viaWord = true;
        for (size_t k = 0; k < extras.size(); ++k) {
          if (nextExtra[k] < begin) nextExtra[k] = findExtra(k, begin);
          if (nextExtra[k] < hit) {
            hit = nextExtra[k];
            viaWord = false;
          }
        }
        if (hit >= limit) break;
        const void* before = hit > begin ? memrchr(p + begin, '\n', hit - begin) : nullptr;
        size_t lineStart = before ? static_cast<size_t>(static_cast<const char*>(before) - p) + 1 : begin;
        size_t lineEnd = static_cast<size_t>(static_cast<const char*>(std::memchr(p + hit, '\n', limit - hit)) - p);
        line(p + lineStart, lineEnd - lineStart, viaWord && probeDecides);
        begin = lineEnd + 1;
      }
      begin = limit;
    }
    for (;;) {
      const void* nl = std::memchr(p + begin, '\n', end - begin);
      if (!nl) break;
      size_t at = static_cast<size_t>(static_cast<const char*>(nl) - p);
      line(p + begin, at - begin);
      begin = at + 1;
    }
    kept = end - begin;
    std::memmove(buffer.data(), p + begin, kept);
    if (got == 0) break;
  }
  if (kept) line(buffer.data(), kept);
  if (countOnly) std::printf("%lld\n", matched);
  if (in != stdin) std::fclose(in);
  return matched > 0 ? 0 : 1;
}
