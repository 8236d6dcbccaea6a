// The text of one PDF content stream: shown strings through their fonts, with blanks where the
// glyphs' positions leave a word gap and line feeds where the line changes.
#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "Drawer/search/pdf_fonts.h"

// Resource names to fonts (names are not scoped to pages).
using PdfFontNames = std::map<std::string_view, const PdfFont*>;

// Appends the content's text to out, never past cap bytes.
void ScanPdfContent(std::string_view content, const PdfFontNames& fonts, std::string& out, size_t cap);
