// Plain text rules of the common layer: exe folder, log rotation threshold, start-up entry, bar settings.
#pragma once
#include <cstdint>
#include <string>

// The folder of a program path: the text before the last '\' or '/', "." when there is neither.
std::wstring ExeFolderOf(const std::wstring& modulePath);

// A hub log is moved aside at start once it reaches 4 MiB.
bool HubLogNeedsRotation(uint32_t sizeLow, uint32_t sizeHigh);

// The start-up entry's text: "\"<folder>\\<tool>.exe\"".
std::wstring RunEntryText(const std::wstring& exeFolder, const wchar_t* toolName);

// The three bar settings the Settings page shows.
struct TabsBarSettings {
  bool bottom = false;
  bool autoHide = true;
  int tabHeight = 32;
};

// Stored TabH as an unsigned number: at most 64, then at least 20 (so a negative value reads as 64).
uint32_t ClampTabHeightUnsigned(uint32_t stored);

// Applies the values that were found (has* set) over the defaults.
TabsBarSettings MakeTabsBarSettings(bool hasPos, uint32_t pos, bool hasAutoHide, uint32_t autoHide, bool hasHeight,
                                    uint32_t height);

// The text with the first occurrence of the placeholder replaced.
std::wstring ReplaceFirstPlaceholder(const std::wstring& text, const std::wstring& placeholder,
                                     const std::wstring& replacement);

// The About page's usage paragraph for a UI language: the tool's counters (indexed as UsageCounter) as
// localized lines joined by " · ", each count in compact form.
std::wstring UsageStatsTextFor(bool tabsBar, const uint64_t counts[7], uint16_t uiLanguage);
