// Whether a web page is a real page with local scripts or style sheets, or a plain or saved page.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

const size_t kHtmlSniffBytes = 16384;

// Decides over the first bytes of the page (at most kHtmlSniffBytes are looked at).
bool HtmlBufferLoadsLocalAssets(const uint8_t* bytes, size_t count);

// Reads the file's first bytes without changing its access time (Windows only).
bool HtmlLoadsLocalAssets(const std::wstring& path);
