/*
 * Builds a compact index from a list of entries and answers full-disk queries from it and from
 * walked paths. BeginFullDiskSearch has to run first, as it empties the collector and fills the
 * tokens that CollectWalked and CollectIndexed read. Both collectors append to the same results
 * and share `seen`, so a path added by one is not added again by the other. CollectIndexed relies
 * on the layout BuildLiveIndex makes: entry i has the same number in paths, names and flags, and
 * archive positions ascend.
 */
#include "Drawer/search/live_index.h"

#include <string_view>

#include "Drawer/search/query_match.h"
#include "common/utf.h"

namespace {

// The listing holds every word: patterns through the matcher, plain words as folded bytes.
bool ListingMatches(const std::vector<std::string>& patterns, const std::vector<std::string>& plains,
                    const std::string& listing) {
  std::string_view text(listing);
  for (const std::string& p : plains) {
    if (text.find(p) == std::string_view::npos) return false;
  }
  for (const std::string& p : patterns) {
    if (!MatchKeyword(p, listing)) return false;
  }
  return true;
}

}  // namespace

std::wstring LiveIndex::Path(size_t i) const {
  std::wstring s(paths.Length(i), L'\0');
  const char16_t* p = paths.Name(i);
  for (size_t k = 0; k < s.size(); ++k) s[k] = static_cast<wchar_t>(p[k]);
  return s;
}

void LiveIndex::Clear() {
  paths.Clear();
  lowerNames.Clear();
  isDir.clear();
  archivePositions.clear();
  archiveListings.clear();
}

void LiveIndex::Swap(LiveIndex& o) {
  paths.units.swap(o.paths.units);
  paths.offsets.swap(o.paths.offsets);
  lowerNames.units.swap(o.lowerNames.units);
  lowerNames.offsets.swap(o.lowerNames.offsets);
  isDir.swap(o.isDir);
  archivePositions.swap(o.archivePositions);
  archiveListings.swap(o.archiveListings);
}

size_t LiveIndex::Bytes() const {
  size_t n = paths.units.capacity() * 2 + paths.offsets.capacity() * 4 + lowerNames.units.capacity() * 2 +
             lowerNames.offsets.capacity() * 4 + isDir.capacity() + archivePositions.capacity() * 4 +
             archiveListings.capacity() * sizeof(std::string);
  // Up to 15 characters are taken to lie inside the string object, counted above by its sizeof; a
  // longer string owns a heap block with a terminator, so capacity 31 adds 32.
  for (const std::string& l : archiveListings) n += l.capacity() > 15 ? l.capacity() + 1 : 0;
  return n;
}

void BuildLiveIndex(const IndexEntries& e, const std::vector<std::string>& listings, LiveIndex& out) {
  out.Clear();
  size_t pathUnits = 0, nameUnits = 0;
  for (const std::wstring& p : e.paths) {
    pathUnits += p.size();
    size_t slash = p.rfind(L'\\');
    // The name is what follows the last backslash: "C:\a\b.txt" has 10 units and its last
    // backslash at 4, which leaves 10 - 4 - 1 = 5.
    nameUnits += slash == std::wstring::npos ? p.size() : p.size() - slash - 1;
  }
  out.paths.units.reserve(pathUnits);
  out.paths.offsets.reserve(e.Count() + 1);
  out.lowerNames.units.reserve(nameUnits);
  out.lowerNames.offsets.reserve(e.Count() + 1);
  out.isDir.reserve(e.Count());
  for (size_t i = 0; i < e.Count(); ++i) {
    const std::wstring& p = e.paths[i];
    size_t slash = p.rfind(L'\\');
    size_t from = slash == std::wstring::npos ? 0 : slash + 1;
    // Stops rather than skips: archivePositions stores i, so leaving out one entry and going on
    // would shift the later ones against it. The index then holds the entries before this one.
    if (!out.paths.Add(p.data(), p.size())) break;
    if (!out.lowerNames.Add(p.data() + from, p.size() - from)) {
      // Takes the path back out so that both lists keep the same count. Offsets {0, 10, 25} become
      // {0, 10}, and the units are cut to 10.
      out.paths.offsets.pop_back();
      out.paths.units.resize(out.paths.offsets.back());
      break;
    }
    out.isDir.push_back(e.isDir[i]);
    if (i < listings.size() && !listings[i].empty()) {
      out.archivePositions.push_back(static_cast<uint32_t>(i));
      out.archiveListings.push_back(listings[i]);
    }
  }
  out.lowerNames.FoldCase();
}

void FullDiskTokens(const std::wstring& query, std::vector<std::wstring>& out) {
  out.clear();
  size_t i = 0;
  while (i < query.size()) {
    while (i < query.size() && (query[i] == L' ' || query[i] == L'\t')) ++i;
    size_t start = i;
    while (i < query.size() && query[i] != L' ' && query[i] != L'\t') ++i;
    if (i == start) continue;
    std::wstring token = query.substr(start, i - start);
    if (!IsPatternWord(token)) FoldIndexText(token);
    out.push_back(std::move(token));
  }
}

bool BeginFullDiskSearch(const std::wstring& query, FullDiskCollector& c) {
  c.results.clear();
  c.archiveHits.clear();
  c.seen.clear();
  FullDiskTokens(query, c.tokens);
  if (c.tokens.empty()) return false;
  // A larger limit still holds for the search; just the memory set aside up front is capped.
  c.results.reserve(c.limit < kFullDiskResultsMax ? c.limit : kFullDiskResultsMax);
  return true;
}

void CollectWalked(const std::vector<std::wstring>& paths, const std::vector<uint8_t>& isDirs, FullDiskCollector& c) {
  std::wstring name;
  for (size_t i = 0; i < paths.size() && c.results.size() < c.limit; ++i) {
    name = NamePart(paths[i]);
    std::wstring folded = name;
    FoldIndexText(folded);
    if (!MatchesAllKeywords(folded, c.tokens)) continue;
    // Tested after the match, so `seen` holds matching paths alone. Of two spellings that differ
    // in the case of A-Z, the first is kept.
    if (!c.seen.insert(paths[i]).second) continue;
    c.results.push_back({paths[i], name, i < isDirs.size() && isDirs[i] != 0});
  }
}

void CollectIndexed(const LiveIndex& index, FullDiskCollector& c) {
  std::vector<std::string> patterns, plains;
  for (const std::wstring& t : c.tokens) {
    if (IsPatternWord(t)) {
      std::string k = WideToUtf8(t);
      AsciiLowerInPlace(k);
      patterns.push_back(std::move(k));
    } else {
      plains.push_back(WideToUtf8(t));
    }
  }
  const NameList& names = index.lowerNames;
  // The smaller count bounds j, so names and folder flags can both be read at it.
  const size_t n = names.Count() < index.Count() ? names.Count() : index.Count();
  const std::vector<uint32_t>& archives = index.archivePositions;
  size_t nextArchive = 0;
  // Tests one entry and adds it if it matches. nextArchive moves forward only, so entries must be
  // visited in ascending order or an archive's listing would be missed.
  auto visit = [&](size_t j) {
    while (nextArchive < archives.size() && archives[nextArchive] < j) ++nextArchive;
    bool listed = false;
    if (nextArchive < archives.size() && archives[nextArchive] == j) {
      listed = ListingMatches(patterns, plains, index.archiveListings[nextArchive]);
      ++nextArchive;
    }
    if (!listed && !MatchesAllKeywords(names.Name(j), names.Length(j), c.tokens)) return;
    std::wstring path = index.Path(j);
    // Noted before the duplicate check, so an archive that CollectWalked already added is still
    // marked as a listing hit.
    if (listed) c.archiveHits.insert(path);
    if (!c.seen.insert(path).second) return;
    c.results.push_back({path, NamePart(path), index.isDir[j] != 0});
  };
  WordNeedle lead;
  if (!KeywordsLeadNeedle(c.tokens, lead)) {
    for (size_t j = 0; j < n && c.results.size() < c.limit; ++j) visit(j);
    return;
  }
  // Only names that hold the lead needle can match: it is looked for in all the names' units at
  // once, and the names it lies wholly in are matched, with every archive between them.
  const char16_t* units = names.units.data();
  const size_t total = names.offsets[n];
  const size_t m = lead.units.size();
  size_t from = 0, j = 0;
  while (c.results.size() < c.limit) {
    const size_t hit = FindNeedle(lead, units, total, from);
    while (j < n && names.offsets[j + 1] <= hit) ++j;
    const size_t upTo = hit < total ? j : n;
    // An archive may match by its listing though its name lacks the needle, so those before the
    // hit are visited too, and all the remaining ones when there is no hit. visit() advances
    // nextArchive, which ends the loop.
    while (nextArchive < archives.size() && archives[nextArchive] < upTo && c.results.size() < c.limit) {
      visit(archives[nextArchive]);
    }
    if (hit >= total || c.results.size() >= c.limit) break;
    // With offsets {0, 5, 9} and a needle of 3 units, a hit at 4 ends at 7, past the first name's
    // end at 5.
    if (hit + m > names.offsets[j + 1]) {  // across two names
      from = hit + 1;
      continue;
    }
    visit(j);
    // Further hits in the same name would test it again, so the scan resumes at the next name.
    from = names.offsets[j + 1];
  }
}
