/*
 * Looks up a text in the user's Windows UI language, asked anew on each call.
 */
#include <windows.h>

#include "common/ui_strings.h"

const wchar_t* Localize(const wchar_t* text) {
  return LocalizeForLanguage(text, GetUserDefaultUILanguage());
}
