#include "Drawer/window/hit_records.h"

std::vector<FacetChip> FacetChips;
std::vector<BreadcrumbHit> BreadcrumbHits;
RowNameSpanTable RowNameSpans;
LayoutRect QuickViewRect;
LayoutRect TitleRect;
std::vector<LayoutRect> HistoryDropdownRects;
LayoutRect CaretRect;
std::vector<uint8_t> RowNameTruncated;
