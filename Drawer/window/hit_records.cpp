#include "Drawer/window/hit_records.h"

std::vector<FacetChip> FacetChips;
std::vector<BreadcrumbHit> BreadcrumbHits;
RowNameSpanTable RowNameSpans;
LayoutRect QuickViewRect;
