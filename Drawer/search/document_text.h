// Searchable UTF-8 text out of documents: the dispatcher by extension and the extractors of Office
// Open XML, ZIP and tar members, RTF, HTML and plain text. Reentrant: only locals are used.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The output bound of every extractor.
extern const size_t ExtractedTextCap;
// Cuts text to at most cap bytes, never inside a UTF-8 sequence.
void CapUtf8(std::string& text, size_t cap);

// Reads the whole file (its last-access time kept) and extracts by extension. True when text came
// out; out is then replaced (case-folded as the search folds words when asked), else left untouched.
bool ExtractDocumentText(const std::wstring& path, std::string& out, bool lowerCase);

// The extractor step on bytes in memory; extension with its dot (any case), empty when none.
bool ExtractTextFromBytes(const unsigned char* data, size_t size, const std::wstring& extension, std::string& out);

// Reads 1 byte to 512 MiB whole, without changing the last-access time (per platform).
bool ReadDocumentFile(const std::wstring& path, std::string& bytes);

// Text files in their encodings (byte-order marks, UTF-8, else the ANSI code page) to UTF-8;
// empty for binary data.
std::string DecodeTextFile(const unsigned char* data, size_t size);
void HtmlToText(const std::string& html, std::string& out);
std::string DecodeEntities(std::string_view text);
// Appends the decoded text, at most `limit` bytes of it and never half a UTF-8 sequence: a long
// element costs only what is kept of it.
void AppendDecodedEntities(std::string_view text, size_t limit, std::string& out);
void AppendUtf8(uint32_t codePoint, std::string& out);

bool ExtractOoxmlText(const unsigned char* data, size_t size, std::string& out);
bool ExtractZipMembersText(const unsigned char* data, size_t size, std::string& out);
bool ExtractTarMembersText(const unsigned char* data, size_t size, std::string& out);
bool ExtractRtfText(const unsigned char* data, size_t size, std::string& out);
