// Text out of PDF files held in memory: a tolerant scan of objects, Flate streams, object streams and
// ToUnicode character maps, not a full parser.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// False for encrypted files and when fewer than four printable non-blank bytes came out.
bool ExtractPdfText(const unsigned char* data, size_t size, std::string& out);

// The bytes of the hexadecimal string whose "<" is at lt; after is set past its ">" (or the end).
std::string DecodePdfHexString(const unsigned char* text, size_t length, size_t lt, size_t& after);
// Skips TAB, LF, CR and blanks, then reads decimal digits (none gives 0); saturates instead of wrapping.
uint64_t ParseDecimal(const unsigned char* bytes, size_t length, size_t& position);
// A literal string's bytes with its escapes decoded; i is on "(" and ends after the closing ")".
void ReadPdfLiteral(const unsigned char* text, size_t length, size_t& i, std::string& bytes);
