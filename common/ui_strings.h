// The UI string table: every visible text is written in Chinese and passes through Localize.
#pragma once
#include <cstdint>

// The English text of a Chinese key, or null when the text is not a key. Builds the table on first use.
const wchar_t* FindUiString(const wchar_t* key);

// Localize for a given UI language id: the argument itself for any Chinese language (primary id 4)
// or an unknown text, else the row's English text.
const wchar_t* LocalizeForLanguage(const wchar_t* text, uint16_t uiLanguage);

// Number of rows in the table.
int UiStringCount();

// The user's UI language decides (Windows only).
const wchar_t* Localize(const wchar_t* text);
