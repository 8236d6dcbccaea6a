// XML package parts scanned as text: tags, elements and attributes found by plain substring searches.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The value of one attribute of one start tag: a blank, the name, '=' and a double quote, adjacent;
// raw up to the next double quote. Empty when absent or unclosed.
std::string GetXmlAttribute(std::string_view tag, std::string_view name);

// The start tag beginning at pos: up to and including the next '>' (the rest of the text when none).
std::string_view XmlTagAt(std::string_view xml, size_t pos);
inline bool XmlTagSelfClosing(std::string_view tag) { return tag.size() >= 2 && tag.substr(tag.size() - 2) == "/>"; }

// The first of two openings (such as "<w:p>" and "<w:p ") at or after pos; npos when neither.
size_t FindEither(std::string_view xml, std::string_view a, std::string_view b, size_t pos);

// One element found by FindElement: its start tag, its content (empty for a self-closing tag) and where
// the scan goes on.
struct XmlElement {
  std::string_view tag;
  std::string_view content;
  size_t next = 0;
};
// The next element opened by openA or openB at or after pos, closed by close. A self-closing start tag
// has no content; an element without its close tag takes the rest of the text when `toEnd`, else
// ends the scan (false).
bool FindElement(std::string_view xml, size_t pos, std::string_view openA, std::string_view openB,
                 std::string_view close, bool toEnd, XmlElement& out);

// The content of the first element opened by openA or openB, closed by close; empty when none.
std::string_view FirstElementContent(std::string_view xml, std::string_view openA, std::string_view openB,
                                     std::string_view close);

// The part a relationship names: the Target of the first "<Relationship " whose Id is id, one leading
// '/' removed and folder put in front unless already there. False when none matches.
bool RelationshipTarget(std::string_view rels, const std::string& id, const std::string& folder, std::string& part);

// Strict decimal numbers: an optional sign, digits with at most one '.', an optional exponent; no
// blanks, no "nan" or "inf", and the value must be finite.
bool ParseXmlNumber(std::string_view text, double& value);
// A whole decimal number (optional sign) within +-2^53; false for anything else.
bool ParseXmlInteger(std::string_view text, int64_t& value);

// The text of a number attribute, clamped to [lo, hi]; fallback when absent or not a number.
double XmlNumberAttribute(std::string_view tag, std::string_view name, double fallback, double lo, double hi);
