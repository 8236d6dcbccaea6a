#include "Drawer/search/pdf_content.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Drawer/search/document_text.h"
#include "Drawer/search/pdf_text.h"
#include "common/work_count.h"

namespace {

// In ems of the current font: a wider gap between glyphs is a word break, a larger shift across
// the line a new line, a larger step back on the line a new piece of text.
const double kWordGap = 0.15;
const double kLineShift = 0.5;
const double kBackStep = 0.5;
const size_t kStateDepth = 32;
const double kNumberMax = 1e7;

struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// x applied first, then y.
Matrix Mul(const Matrix& x, const Matrix& y) {
  return {x.a * y.a + x.b * y.c, x.a * y.b + x.b * y.d, x.c * y.a + x.d * y.c,
          x.c * y.b + x.d * y.d, x.e * y.a + x.f * y.c + y.e, x.e * y.b + x.f * y.d + y.f};
}

struct GraphicsState {
  Matrix ctm;
  const PdfFont* font = nullptr;
  double size = 0, tc = 0, tw = 0, th = 1, tl = 0;
};

struct Item {
  char kind;  // 'n' number, 's' string (bytes in the scratch), '/' name, '[' and ']'
  double number;
  size_t at, length;
};

bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == 0; }
bool IsDelimiter(unsigned char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
         c == '%';
}
bool IsRegular(unsigned char c) { return !IsSpace(c) && !IsDelimiter(c); }

// Fonts the document does not describe: one-byte codes in code page 1252, widths unknown.
const PdfFont kPlainFont;

struct ContentScan {
  const PdfFontNames& fonts;
  std::string& out;
  size_t cap;
  GraphicsState gs;
  std::vector<GraphicsState> saved;
  size_t unsaved = 0;  // pushes past the depth bound, matched by pops
  Matrix tm, tlm;
  bool haveEnd = false;
  double endX = 0, endY = 0;  // where the last glyph's own width ended (its spacing not counted)
  size_t hyphenAt = std::string::npos;  // a line that ended in "x-": joined when a small letter follows
  std::vector<Item> items;
  std::string scratch;

  bool Full() const { return out.size() >= cap; }
  const PdfFont& Font() const { return gs.font ? *gs.font : kPlainFont; }

  void Blank() {
    if (!out.empty() && out.back() != ' ' && out.back() != '\n') out.push_back(' ');
  }
  void LineFeed() {
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (out.empty() || out.back() == '\n') return;
    size_t n = out.size();
    unsigned char before = n >= 2 ? static_cast<unsigned char>(out[n - 2]) : 0;
    if (out.back() == '-' && ((before >= 'a' && before <= 'z') || before >= 0x80)) hyphenAt = n - 1;
    out.push_back('\n');
  }
  // A word broken by a hyphen at the line's end is whole again when the next line goes on in small letters.
  void JoinHyphenated(size_t glyphAt) {
    if (hyphenAt == std::string::npos) return;
    if (glyphAt == hyphenAt + 2 && out.size() > glyphAt && out[glyphAt] >= 'a' && out[glyphAt] <= 'z') {
      out.erase(hyphenAt, 2);
    }
    hyphenAt = std::string::npos;
  }

  void Move(double tx, double ty) {
    tlm = Mul(Matrix{1, 0, 0, 1, tx, ty}, tlm);
    tm = tlm;
  }
  void Advance(double tx) {
    tm.e += tx * tm.a;
    tm.f += tx * tm.b;
  }

  // Where this string starts against where the last one ended decides the separator.
  void Separate() {
    Matrix trm = Mul(tm, gs.ctm);
    double len = std::hypot(trm.a, trm.b);
    if (!haveEnd || !(len > 1e-9)) {
      Blank();
      return;
    }
    double em = std::fabs(gs.size) * len;
    if (!(em > 1e-9)) em = len;
    double dx = trm.e - endX, dy = trm.f - endY;
    double along = (dx * trm.a + dy * trm.b) / len, across = (dy * trm.a - dx * trm.b) / len;
    if (std::fabs(across) > kLineShift * em) LineFeed();
    else if (along > kWordGap * em || along < -kBackStep * em) Blank();
  }

  void Show(const std::string& bytes) {
    const PdfFont& font = Font();
    if (!font.noText) Separate();
    const size_t step = font.CodeBytes();
    const double size = gs.size, gap = kWordGap * std::fabs(size);
    double previousExtra = 0;
    for (size_t k = 0; k + step <= bytes.size() && !Full(); k += step) {
      uint32_t code = static_cast<unsigned char>(bytes[k]);
      if (step == 2) code = (code << 8) | static_cast<unsigned char>(bytes[k + 1]);
      double width = font.Width(code) / 1000 * size;
      double extra = gs.tc + (step == 1 && code == 32 ? gs.tw : 0);
      // Character spacing wide enough for a word gap (some producers space words that way); a
      // space closed up by negative spacing is no gap at all.
      if (k > 0 && previousExtra * gs.th > gap && size != 0) Blank();
      bool closedSpace = step == 1 && code == 32 && (width + extra) * gs.th < gap;
      if (!font.noText && !closedSpace) {
        size_t at = out.size();
        font.AppendCode(code, out);
        JoinHyphenated(at);
      }
      Advance(width * gs.th);
      Matrix trm = Mul(tm, gs.ctm);
      endX = trm.e;
      endY = trm.f;
      Advance(extra * gs.th);
      previousExtra = extra;
    }
    haveEnd = true;
  }

  std::string StringAt(const Item& it) const { return scratch.substr(it.at, it.length); }

  // Strings no show operator took (marked-content texts and the like) are kept as before.
  void FlushLoose(size_t from) {
    for (size_t k = from; k < items.size() && !Full(); ++k) {
      if (items[k].kind != 's') continue;
      Blank();
      std::string bytes = StringAt(items[k]);
      const PdfFont& font = Font();
      size_t step = font.CodeBytes();
      for (size_t j = 0; j + step <= bytes.size() && !font.noText; j += step) {
        uint32_t code = static_cast<unsigned char>(bytes[j]);
        if (step == 2) code = (code << 8) | static_cast<unsigned char>(bytes[j + 1]);
        font.AppendCode(code, out);
      }
      Blank();
    }
  }

  // The n-th number from the end of the operands (0 when missing).
  double Operand(size_t fromEnd) const {
    size_t seen = 0;
    for (size_t k = items.size(); k > 0; --k) {
      if (items[k - 1].kind != 'n') continue;
      if (seen++ == fromEnd) return items[k - 1].number;
    }
    return 0;
  }
  const Item* LastString() const {
    for (size_t k = items.size(); k > 0; --k) {
      if (items[k - 1].kind == 's') return &items[k - 1];
    }
    return nullptr;
  }

  void Operator(std::string_view op, std::string_view content) {
    CountWork(1 + items.size());
    size_t loose = 0;  // items from here on were not used by the operator
    if (op == "Tj" || op == "'" || op == "\"") {
      const Item* s = LastString();
      if (op == "\"") {
        gs.tw = Operand(1);
        gs.tc = Operand(0);
      }
      if (op != "Tj") Move(0, -gs.tl);
      if (s) Show(StringAt(*s));
      loose = items.size();
    } else if (op == "TJ") {
      for (const Item& it : items) {
        if (it.kind == 's') Show(StringAt(it));
        else if (it.kind == 'n') Advance(-it.number / 1000 * gs.size * gs.th);
      }
      loose = items.size();
    } else if (op == "Tf") {
      gs.size = Operand(0);
      gs.font = nullptr;
      for (const Item& it : items) {
        if (it.kind != '/') continue;
        auto f = fonts.find(content.substr(it.at, it.length));
        gs.font = f == fonts.end() ? nullptr : f->second;
      }
    } else if (op == "Td" || op == "TD") {
      if (op == "TD") gs.tl = -Operand(0);
      Move(Operand(1), Operand(0));
    } else if (op == "Tm") {
      tm = tlm = Matrix{Operand(5), Operand(4), Operand(3), Operand(2), Operand(1), Operand(0)};
    } else if (op == "T*") {
      Move(0, -gs.tl);
    } else if (op == "BT") {
      tm = tlm = Matrix();
    } else if (op == "Tc") {
      gs.tc = Operand(0);
    } else if (op == "Tw") {
      gs.tw = Operand(0);
    } else if (op == "Tz") {
      gs.th = Operand(0) / 100;
    } else if (op == "TL") {
      gs.tl = Operand(0);
    } else if (op == "cm") {
      gs.ctm = Mul(Matrix{Operand(5), Operand(4), Operand(3), Operand(2), Operand(1), Operand(0)}, gs.ctm);
    } else if (op == "q") {
      if (saved.size() < kStateDepth) saved.push_back(gs);
      else ++unsaved;
    } else if (op == "Q") {
      if (unsaved) {
        --unsaved;
      } else if (!saved.empty()) {
        gs = saved.back();
        saved.pop_back();
      }
    }
    FlushLoose(loose);
    items.clear();
    scratch.clear();
  }

  void Run(std::string_view c) {
    const unsigned char* d = reinterpret_cast<const unsigned char*>(c.data());
    const size_t n = c.size();
    CountWork(1 + n / 8);  // the scan reads each byte a bounded number of times
    size_t i = 0;
    std::string bytes;
    while (i < n && !Full()) {
      unsigned char ch = d[i];
      if (IsSpace(ch)) {
        ++i;
      } else if (ch == '%') {
        while (i < n && d[i] != '\r' && d[i] != '\n') ++i;
      } else if (ch == '/') {
        size_t e = i + 1;
        while (e < n && IsRegular(d[e])) ++e;
        items.push_back({'/', 0, i + 1, e - i - 1});
        i = e;
      } else if (ch == '(' || (ch == '<' && !(i + 1 < n && d[i + 1] == '<'))) {
        if (ch == '(') ReadPdfLiteral(d, n, i, bytes);
        else bytes = DecodePdfHexString(d, n, i, i);
        items.push_back({'s', 0, scratch.size(), bytes.size()});
        scratch += bytes;
      } else if (ch == '<' || ch == '>') {
        i += i + 1 < n && d[i + 1] == ch ? 2 : 1;
      } else if (ch == '[' || ch == ']') {
        items.push_back({static_cast<char>(ch), 0, 0, 0});
        ++i;
      } else if ((ch >= '0' && ch <= '9') || ch == '-' || ch == '+' || ch == '.') {
        size_t k = i + (ch == '-' || ch == '+' ? 1 : 0);
        double v = 0;
        for (; k < n && d[k] >= '0' && d[k] <= '9'; ++k) {
          if (v < kNumberMax) v = v * 10 + (d[k] - '0');
        }
        if (k < n && d[k] == '.') {
          for (double f = 0.1; ++k < n && d[k] >= '0' && d[k] <= '9'; f /= 10) v += (d[k] - '0') * f;
        }
        items.push_back({'n', ch == '-' ? -v : v, 0, 0});
        i = k > i ? k : i + 1;
      } else if (IsRegular(ch)) {
        size_t e = i;
        while (e < n && IsRegular(d[e])) ++e;
        std::string_view op = c.substr(i, e - i);
        i = e;
        if (op == "ID") {  // inline image data up to " EI"
          size_t k = i + 1;
          for (; k + 2 <= n; ++k) {
            if (d[k] == 'E' && d[k + 1] == 'I' && IsSpace(d[k - 1]) && (k + 2 == n || IsSpace(d[k + 2]))) break;
          }
          i = k + 2 <= n ? k + 2 : n;
          items.clear();
          scratch.clear();
          continue;
        }
        Operator(op, c);
      } else {
        ++i;
      }
    }
    FlushLoose(0);
  }
};

}  // namespace

void ScanPdfContent(std::string_view content, const PdfFontNames& fonts, std::string& out, size_t cap) {
  ContentScan scan{fonts, out, cap};
  scan.Run(content);
  CapUtf8(out, cap);
}
