// The caption under a document preview: a word for the kind of file and its size.
#pragma once
#include <cstdint>
#include <string>

#include "Drawer/preview/peek_texts.h"

// "文档", "表格", "演示" or "PDF" for the document rows of the file-type table, else the extension in
// capitals ("文档" when there is none).
std::wstring DocumentKindWord(const std::wstring& path);
// The kind word, " · " and the size; the three Chinese words are localized with their " · ".
std::wstring DocumentCaption(const std::wstring& path, uint64_t fileSize, PeekLocalize localize);
