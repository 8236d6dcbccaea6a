// The family's settings under HKCU "Software\Orvella".
#pragma once
#include <windows.h>

#include <string>

#include "common/hub_text.h"

extern const wchar_t kSettingsKey[];

// True and the value only when it exists as a REG_DWORD of at most 4 bytes.
bool ReadSettingDword(const wchar_t* name, DWORD* value);
// The registry error code (0 on success).
LONG WriteSettingDword(const wchar_t* name, DWORD value);
// A REG_SZ of more than 2 bytes, up to its first NUL; empty otherwise.
std::wstring ReadSettingString(const wchar_t* name);

TabsBarSettings ReadTabsBarSettings();
