/*
 * Appends names to one shared buffer, marking the end of each by an offset, and folds them there.
 */
#include "Drawer/search/name_list.h"

#include "Drawer/search/text_find.h"

namespace {

const size_t kUnitsMax = 0xFFFFFFFFu;

}  // namespace

void NameList::Clear() {
  units.clear();
  // The leading 0 must stay, since Count() subtracts one from the size.
  offsets.assign(1, 0);
}

bool NameList::Add(const wchar_t* name, size_t length) {
  if (length > kUnitsMax - units.size()) return false;
  for (size_t i = 0; i < length; ++i) units.push_back(static_cast<char16_t>(name[i]));
  offsets.push_back(static_cast<uint32_t>(units.size()));
  return true;
}

void NameList::FoldCase() {
  for (size_t i = 0; i < Count(); ++i) FoldCaseInPlace(units.data() + offsets[i], Length(i));
}
