/*
 * Defines the single shared instance of each hit-test record, all starting empty or zero.
 */
#include "Drawer/window/hit_records.h"

std::vector<FacetChip> FacetChips;
std::vector<BreadcrumbHit> BreadcrumbHits;
RowNameSpanTable RowNameSpans;
// Zero-sized until written, so Contains rejects every point.
LayoutRect QuickViewRect;
LayoutRect TitleRect;
std::vector<LayoutRect> HistoryDropdownRects;
LayoutRect CaretRect;
std::vector<uint8_t> RowTipFlags;
std::vector<float> QueryCaretX;
int32_t QueryFirstVisible = 0;
std::vector<float> RenameCaretX;
