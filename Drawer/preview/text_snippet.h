// Text shown when a document has no picture: the part around the first hit of a query, with every hit
// marked, or the beginning of the text.
#pragma once
#include <string>
#include <vector>

#include "Drawer/search/query_match.h"

// T is the document's text. False (text and hits untouched) when the query has no word, a word has no
// hit, or the window around the first hit holds nothing but blanks.
bool BuildQuerySnippet(const std::wstring& T, const std::wstring& query, std::wstring& text,
                       std::vector<HitRange>& hits);

// The plain preview of extracted UTF-8 text: empty for short or mostly unprintable text, else the
// first lines (at most 40, about 1,600 characters; each line at most 4,096) with blank runs folded.
std::wstring TextPreviewFromUtf8(const std::string& utf8);
