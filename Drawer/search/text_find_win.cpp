/*
 * Tests substring containment through the Windows shell function StrStrIW, answering an empty
 * needle itself.
 */
#include <windows.h>
#include <shlwapi.h>

#include "Drawer/search/text_find.h"

bool WideContainsNoCase(const std::wstring& text, const std::wstring& needle) {
  if (needle.empty()) return true;
  return StrStrIW(text.c_str(), needle.c_str()) != nullptr;
}
