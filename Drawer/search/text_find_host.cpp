/*
 * Answers the case-insensitive substring test by handing it unchanged to WideContainsFolded.
 */
#include "Drawer/search/text_find.h"

bool WideContainsNoCase(const std::wstring& text, const std::wstring& needle) {
  return WideContainsFolded(text, needle);
}
