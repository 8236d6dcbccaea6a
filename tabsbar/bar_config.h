// The bar's registry values, settings, DPI scale, fonts and log.
#pragma once
#include <windows.h>

#include <string>

int RegReadDword(const wchar_t* name, int defaultValue);
void RegWriteDword(const wchar_t* name, DWORD value);
void RegWriteString(const wchar_t* name, const std::wstring& text);
std::wstring RegReadString(const wchar_t* name);

void LoadBarConfig();
void ScaleBarMetrics();
void UpdateThemeColors();
void InitDpiAwareness();
void CreateBarFonts(bool recreate);

void InitBarLog();
void BarLog(const char* format, ...);
// UTF-8 in one of four rotating buffers of 1024 bytes.
const char* ToUtf8Ring(const wchar_t* text);
