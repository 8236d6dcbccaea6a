/*
 * Stores archive names and decodes the bytes they come from. AddEntry filters and normalises a
 * name, then puts it in the set or, with firstOnly, in the NameTable, where KeepPending decides
 * whether it is new. The decoders try strict UTF-8 before the ANSI code page, and the
 * little-endian and 7z number readers at the end serve the format listers.
 */
#include "Drawer/core/text_helpers.h"
#include "Drawer/search/archive_file.h"
#include "common/utf.h"

namespace {

const size_t kFirstNamesMax = 256;

// Equal to an ASCII word, ignoring the case of A-Z.
bool EqualsNoCase(const wchar_t* p, size_t n, const char* word) {
  size_t k = 0;
  for (; k < n && word[k]; ++k) {
    wchar_t c = p[k];
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
    wchar_t w = static_cast<wchar_t>(word[k]);
    if (w >= L'A' && w <= L'Z') w = static_cast<wchar_t>(w + 32);
    if (c != w) return false;
  }
  return k == n && !word[k];
}

bool IsClutterPart(const wchar_t* part, size_t n, bool first) {
  if (first && EqualsNoCase(part, n, "__MACOSX")) return true;
  if (EqualsNoCase(part, n, ".DS_Store")) return true;
  // "._x" is clutter, but "._" alone is kept.
  return n > 2 && part[0] == L'.' && part[1] == L'_';
}

// FNV-1a taken over 16-bit units instead of bytes.
uint32_t HashName(const wchar_t* p, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<uint16_t>(p[i])) * 16777619u;
  return h;
}

// The slot that holds the name, or the empty slot where it would go; the table is never full.
size_t FindSlot(const NameTable& t, const wchar_t* p, size_t n) {
  // The mask works only while the slot count is a power of two (64, then doubled), and the table
  // must not be empty here or the subtraction wraps.
  size_t mask = t.slots.size() - 1;
  size_t at = HashName(p, n) & mask;
  for (size_t probes = 0; probes <= mask; ++probes, at = (at + 1) & mask) {
    uint32_t kept = t.slots[at];
    if (kept == 0) return at;
    size_t begin = t.starts[kept - 1], end = t.starts[kept];
    // Different names can share a hash, so the text itself decides.
    if (end - begin == n && t.chars.compare(begin, n, p, n) == 0) return at;
  }
  return at;
}

}  // namespace

bool NameTable::Contains(const wchar_t* p, size_t n) const {
  // Before the first name there are no slots, and FindSlot must not be called.
  return !slots.empty() && slots[FindSlot(*this, p, n)] != 0;
}

bool NameTable::KeepPending(size_t at) {
  size_t n = chars.size() - at;
  // With 64 slots the 32nd name still fits (32 * 2 = 64), and the 33rd doubles the table to 128.
  // This must come before the slot is looked up, since growing moves the names.
  if (slots.empty() || (size() + 1) * 2 > slots.size()) {
    // Grown to keep at most half the slots taken; the names are placed again.
    std::vector<uint32_t> grown(slots.empty() ? 64 : slots.size() * 2, 0);
    slots.swap(grown);
    // The pending name is not in starts yet, so size() leaves it out and only kept names are
    // placed again.
    for (size_t i = 0; i < size(); ++i) {
      slots[FindSlot(*this, chars.data() + starts[i], starts[i + 1] - starts[i])] = static_cast<uint32_t>(i + 1);
    }
  }
  size_t slot = FindSlot(*this, chars.data() + at, n);
  if (slots[slot] != 0) {
    chars.resize(at);
    return false;
  }
  starts.push_back(static_cast<uint32_t>(chars.size()));
  // Taken after the push, size() is already this name's index + 1, the form in which slots holds
  // it.
  slots[slot] = static_cast<uint32_t>(size());
  return true;
}

bool ArchiveListing::HasName(const std::wstring& name) const {
  // The match is exact, so name must be in stored form: "/" as separator, and cut if over-long.
  return firstOnly ? table.Contains(name.data(), name.size()) : names.count(name) > 0;
}

void ArchiveListing::AddEntry(const wchar_t* chars, size_t length) {
  if (!chars || length == 0) return;
  // Captures chars by reference, so it follows the pointer as leading "./" pairs are stepped over.
  auto slashAt = [&chars](size_t k) { return chars[k] == L'/' || chars[k] == L'\\'; };
  // "./" before a name is the folder the archive was made in (tar writes it), and "." alone is that
  // folder itself: no entry of its own.
  while (length >= 2 && chars[0] == L'.' && slashAt(1)) {
    chars += 2;
    length -= 2;
  }
  if (length == 0 || (length == 1 && chars[0] == L'.')) return;
  // Rooted names are dropped, as are names with an empty part in the middle, such as "a//b"
  // (below). A single slash at the end is kept as the mark of a folder.
  if (slashAt(0)) return;
  size_t begin = 0;
  bool first = true;
  // Runs to length inclusive so that the last part, which has no slash after it, is checked too.
  for (size_t k = 0; k <= length; ++k) {
    if (k < length && !slashAt(k)) continue;
    if (k + 1 < length && slashAt(k + 1)) return;
    if (IsClutterPart(chars + begin, k - begin, first)) return;
    first = false;
    begin = k + 1;
  }
  // Declared outside the block because chars points into it until the name is stored.
  std::wstring cut;
  if (length > kArchiveNameMax) {
    // Its start and end, never half a surrogate pair.
    size_t head = kArchiveNameMax - 1 - kArchiveNameTail, tail = length - kArchiveNameTail;
    if (chars[head - 1] >= 0xD800 && chars[head - 1] <= 0xDBFF) --head;
    if (chars[tail] >= 0xDC00 && chars[tail] <= 0xDFFF) ++tail;
    cut.assign(chars, head);
    cut += L'\u2026';
    cut.append(chars + tail, length - tail);
    chars = cut.data();
    length = cut.size();
  }
  if (firstOnly) {
    size_t at = table.chars.size();
    table.chars.append(chars, length);
    for (size_t k = at; k < table.chars.size(); ++k) {
      if (table.chars[k] == L'\\') table.chars[k] = L'/';
    }
    if (table.KeepPending(at) && firstNames.size() < kFirstNamesMax) firstNames.emplace_back(table.chars, at, length);
    return;
  }
  std::wstring name(chars, length);
  for (wchar_t& c : name) {
    if (c == L'\\') c = L'/';
  }
  if (firstNames.size() < kFirstNamesMax) {
    // The set gets a copy here, as the name is still needed for firstNames when it is new.
    if (names.insert(name).second) firstNames.push_back(std::move(name));
  } else {
    names.insert(std::move(name));
  }
}

bool DecodeUtf8Strict(const unsigned char* p, size_t n, std::wstring& out) {
  out.clear();
  out.reserve(n);
  size_t i = 0;
  while (i < n) {
    unsigned char b = p[i];
    uint32_t value = 0, minimum = 0;
    size_t extra = 0;
    if (b < 0x80) { out += static_cast<wchar_t>(b); ++i; continue; }
    // C0 and C1 could only begin overlong forms, and bytes from F5 up only values past U+10FFFF.
    if (b >= 0xC2 && b <= 0xDF) { extra = 1; value = b & 0x1F; minimum = 0x80; }
    else if (b >= 0xE0 && b <= 0xEF) { extra = 2; value = b & 0x0F; minimum = 0x800; }
    else if (b >= 0xF0 && b <= 0xF4) { extra = 3; value = b & 0x07; minimum = 0x10000; }
    else return false;
    // The lead byte counts in n - i: a three-byte form (extra 2) with 2 bytes left fails.
    if (extra >= n - i) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      value = (value << 6) | (p[i + k] & 0x3F);
    }
    // The minimum catches the remaining overlong forms: E0 80 80 gives 0, below 0x800.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    if (value >= 0x10000) {
      // U+1F600 less 0x10000 is F600, which splits into D83D and DE00.
      out += static_cast<wchar_t>(0xD800 + ((value - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
    } else {
      out += static_cast<wchar_t>(value);
    }
    i += 1 + extra;
  }
  return true;
}

std::wstring DecodeArchiveName(const unsigned char* bytes, size_t count, bool forceUtf8) {
  std::wstring wide;
  DecodeArchiveNameInto(bytes, count, forceUtf8, wide);
  return wide;
}

void DecodeArchiveNameInto(const unsigned char* bytes, size_t count, bool forceUtf8, std::wstring& out) {
  out.clear();
  if (!bytes || count == 0) return;
  if (DecodeUtf8Strict(bytes, count, out)) {
    if (forceUtf8) return;
    // Valid UTF-8 whose letters all lie in 0080-07FF is as likely a pair of code-page bytes (GBK's
    // "目录" reads as "Ŀ¼"): without the format's word for UTF-8 it is read in the ANSI code page.
    bool ascii = true;
    for (wchar_t c : out) {
      unsigned u = static_cast<unsigned>(c) & 0xFFFF;
      // One such character settles it for the whole name, whatever came before. Surrogates count
      // as well.
      if (u > 0x7FF) return;
      if (u > 0x7F) ascii = false;
    }
    if (ascii) return;
  }
  // Also reached when the bytes are not valid UTF-8, even with forceUtf8; whatever the failed
  // attempt left in out is replaced.
  out = DecodeCodePage(reinterpret_cast<const char*>(bytes), count, AnsiCodePage());
}

bool Read7zNumber(const unsigned char* data, size_t length, size_t& position, uint64_t& value) {
  if (!data || position >= length) return false;
  unsigned char first = data[position];
  int extra = 0;
  while (extra < 8 && (first & (0x80 >> extra))) ++extra;
  if (static_cast<size_t>(extra) >= length - position) return false;
  uint64_t low = 0;
  for (int k = 0; k < extra; ++k) low |= static_cast<uint64_t>(data[position + 1 + k]) << (8 * k);
  uint64_t high = extra < 8 ? static_cast<uint64_t>(first & (0xFF >> (extra + 1))) : 0;
  value = extra < 8 ? (low | (high << (8 * extra))) : low;
  position += 1 + static_cast<size_t>(extra);
  return true;
}

// These readers check no bounds: the caller must have all the bytes from o on in its buffer.
uint16_t ReadU16At(const unsigned char* b, size_t o) { return static_cast<uint16_t>(b[o] | (b[o + 1] << 8)); }

uint32_t ReadU32At(const unsigned char* b, size_t o) {
  return static_cast<uint32_t>(b[o]) | (static_cast<uint32_t>(b[o + 1]) << 8) | (static_cast<uint32_t>(b[o + 2]) << 16) |
         (static_cast<uint32_t>(b[o + 3]) << 24);
}

uint64_t ReadU64At(const unsigned char* b, size_t o) {
  return static_cast<uint64_t>(ReadU32At(b, o)) | (static_cast<uint64_t>(ReadU32At(b, o + 4)) << 32);
}
