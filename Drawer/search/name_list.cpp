#include "Drawer/search/name_list.h"

#include "Drawer/search/query_match.h"
#include "Drawer/search/text_find.h"
#include "common/utf.h"

namespace {

const size_t kUnitsMax = 0xFFFFFFFFu;

}  // namespace

void NameList::Clear() {
  units.clear();
  offsets.assign(1, 0);
}

bool NameList::Add(const wchar_t* name, size_t length) {
  if (length > kUnitsMax - units.size()) return false;
  for (size_t i = 0; i < length; ++i) units.push_back(static_cast<char16_t>(name[i]));
  offsets.push_back(static_cast<uint32_t>(units.size()));
  return true;
}

bool NameList::AddUtf8(const char* bytes, size_t count) {
  // A UTF-8 byte never yields more than one unit.
  if (count > kUnitsMax - units.size()) return false;
  AppendUtf8ToUtf16(bytes, count, units);
  offsets.push_back(static_cast<uint32_t>(units.size()));
  return true;
}

void NameList::FoldCase() {
  for (size_t i = 0; i < Count(); ++i) FoldCaseInPlace(units.data() + offsets[i], Length(i));
}

void MatchNames(QueryMatcher& matcher, const NameList& names, std::vector<uint32_t>& out) {
  out.clear();
  const size_t n = names.Count();
  for (size_t i = 0; i < n; ++i) {
    if (QueryMatches(matcher, names.Name(i), names.Length(i))) out.push_back(static_cast<uint32_t>(i));
  }
}

size_t CountMatches(QueryMatcher& matcher, const NameList& names) {
  size_t count = 0;
  const size_t n = names.Count();
  for (size_t i = 0; i < n; ++i) count += QueryMatches(matcher, names.Name(i), names.Length(i)) ? 1 : 0;
  return count;
}
