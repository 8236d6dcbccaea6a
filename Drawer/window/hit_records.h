// What the painters write for the hit tests of the next pointer event.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct LayoutRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

struct FacetChip {
  float x = 0, width = 0;
  int32_t code = 0;
};

struct BreadcrumbHit {
  float x = 0, width = 0;
  std::wstring id;
  bool flag = false;
};

// Per display row: where the drawn name text begins and ends.
struct RowNameSpanTable {
  std::vector<int32_t> begin, end;
};

extern std::vector<FacetChip> FacetChips;  // in drawing order
extern std::vector<BreadcrumbHit> BreadcrumbHits;
extern RowNameSpanTable RowNameSpans;
extern LayoutRect QuickViewRect;  // empty when the pill is not drawn

// Written by the body painter for the hit tests, the tooltip and the text fields.
extern LayoutRect TitleRect;                         // the click-to-rename area
extern std::vector<LayoutRect> HistoryDropdownRects;  // one per drawn history entry, newest first
extern LayoutRect CaretRect;                         // the caret of the field being edited, for the IME
extern std::vector<uint8_t> RowTipFlags;             // per display row: offer the full text as a tooltip
// Caret x tables (client x of each character boundary) of the two text fields.
extern std::vector<float> QueryCaretX;  // from QueryFirstVisible on
extern int32_t QueryFirstVisible;
extern std::vector<float> RenameCaretX;
