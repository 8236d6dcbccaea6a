/*
 * Picks tags, elements, attributes and numbers out of XML with substring searches, without
 * building a tree. Tags and contents are views into the caller's text, which must outlive them,
 * while attribute values are copies; entities stay undecoded in both. A scan usually takes a start
 * tag from XmlTagAt or FindElement, reads its attributes, and goes on from the end of what it has
 * consumed. An element ends at the first close tag after it, so nested elements of the same name
 * are not balanced.
 */
#include "Drawer/preview/xml_scan.h"

#include <cmath>
#include <cstdlib>

std::string GetXmlAttribute(std::string_view tag, std::string_view name) {
  if (name.empty()) return std::string();
  size_t pos = 0;
  // Every hit moves pos forward, so the walk ends within the tag's length.
  while ((pos = tag.find(name, pos)) != std::string_view::npos) {
    size_t after = pos + name.size();
    // The blank in front keeps a name from matching the tail of a longer one: "id" is not found in
    // r:id="rId1", where a colon precedes it. The length check comes before the two reads behind
    // the name.
    if (pos > 0 && tag[pos - 1] == ' ' && tag.size() - after >= 2 && tag[after] == '=' && tag[after + 1] == '"') {
      size_t begin = after + 2;
      size_t end = tag.find('"', begin);
      if (end == std::string_view::npos) return std::string();
      return std::string(tag.substr(begin, end - begin));
    }
    pos = after;
  }
  return std::string();
}

std::string_view XmlTagAt(std::string_view xml, size_t pos) {
  if (pos >= xml.size()) return std::string_view();
  size_t gt = xml.find('>', pos);
  return gt == std::string_view::npos ? xml.substr(pos) : xml.substr(pos, gt + 1 - pos);
}

// One pass over their common start, so a form that never occurs does not send every call to the end.
size_t FindEither(std::string_view xml, std::string_view a, std::string_view b, size_t pos) {
  // For "<t>" and "<t " the common start is "<t"; each place it occurs is then compared with both
  // full forms.
  size_t common = 0;
  while (common < a.size() && common < b.size() && a[common] == b[common]) ++common;
  if (common == 0) {
    size_t pa = xml.find(a, pos);
    size_t pb = xml.find(b, pos);
    // npos is the largest value, so a form that was found wins over one that was not.
    return pa < pb ? pa : pb;
  }
  std::string_view start = a.substr(0, common);
  while ((pos = xml.find(start, pos)) != std::string_view::npos) {
    std::string_view rest = xml.substr(pos);
    if (rest.substr(0, a.size()) == a || rest.substr(0, b.size()) == b) return pos;
    ++pos;
  }
  return std::string_view::npos;
}

bool FindElement(std::string_view xml, size_t pos, std::string_view openA, std::string_view openB,
                 std::string_view close, bool toEnd, XmlElement& out) {
  size_t at = FindEither(xml, openA, openB, pos);
  if (at == std::string_view::npos) return false;
  out.tag = XmlTagAt(xml, at);
  size_t body = at + out.tag.size();
  if (XmlTagSelfClosing(out.tag)) {
    out.content = std::string_view();
    out.next = body;
    return true;
  }
  size_t end = xml.find(close, body);
  // out.tag has already been overwritten when this returns false, so out is meaningful only after
  // true.
  if (end == std::string_view::npos) {
    if (!toEnd) return false;
    out.content = xml.substr(body);
    out.next = xml.size();
    return true;
  }
  out.content = xml.substr(body, end - body);
  out.next = end + close.size();
  return true;
}

std::string_view FirstElementContent(std::string_view xml, std::string_view openA, std::string_view openB,
                                     std::string_view close) {
  XmlElement e;
  if (!FindElement(xml, 0, openA, openB, close, false, e)) return std::string_view();
  return e.content;
}

bool RelationshipTarget(std::string_view rels, const std::string& id, const std::string& folder, std::string& part) {
  size_t pos = 0;
  while ((pos = rels.find("<Relationship ", pos)) != std::string_view::npos) {
    std::string_view rel = XmlTagAt(rels, pos);
    pos += rel.size();
    // An absent Id reads as empty, so an empty id would match a relationship without one;
    // SheetPaths rules that out before calling.
    if (GetXmlAttribute(rel, "Id") != id) continue;
    std::string target = GetXmlAttribute(rel, "Target");
    if (!target.empty() && target[0] == '/') target.erase(0, 1);
    // With the folder "xl/", both "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" end as
    // "xl/worksheets/sheet1.xml".
    if (target.compare(0, folder.size(), folder) != 0) target = folder + target;
    part = target;
    return true;
  }
  return false;
}

// The form is checked by hand first because strtod also takes leading blanks, hexadecimal, "nan"
// and "inf". "5." and ".5" pass, a lone "." does not. value is written only on success.
bool ParseXmlNumber(std::string_view text, double& value) {
  size_t i = 0, n = text.size();
  if (n == 0 || n > 64) return false;
  if (text[i] == '+' || text[i] == '-') ++i;
  size_t digits = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exp = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++exp;
    if (exp == 0) return false;
  }
  if (i != n) return false;
  std::string copy(text);
  double v = std::strtod(copy.c_str(), nullptr);
  // "1e999" has a valid form but overflows to infinity, so it is refused here.
  if (!std::isfinite(v)) return false;
  value = v;
  return true;
}

bool ParseXmlInteger(std::string_view text, int64_t& value) {
  size_t i = 0, n = text.size();
  bool negative = false;
  if (n > 0 && (text[0] == '+' || text[0] == '-')) negative = text[0] == '-', ++i;
  // Sixteen digits are at most 9999999999999999, which an int64_t holds, so the loop cannot
  // overflow before the 2^53 check. Leading zeros count towards the sixteen.
  if (i == n || n - i > 16) return false;
  int64_t v = 0;
  for (; i < n; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  if (v > (int64_t(1) << 53)) return false;
  value = negative ? -v : v;
  return true;
}

// With the limits 0 and 10, "12" gives 10 and "abc" gives the fallback, which is returned as it
// is, without clamping.
double XmlNumberAttribute(std::string_view tag, std::string_view name, double fallback, double lo, double hi) {
  double v;
  if (!ParseXmlNumber(GetXmlAttribute(tag, name), v)) return fallback;
  return v < lo ? lo : v > hi ? hi : v;
}
