// What the body painter shows, as functions of their inputs: the facet-chip band, the count pill,
// the search placeholder and the empty-state line. Texts are measured and localized by functions
// the caller passes in, so these run without GDI+.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Drawer/core/drawer_types.h"
#include "Drawer/core/visible_items.h"
#include "Drawer/window/panel_metrics.h"

using TextMeasure = std::function<float(const std::wstring& text)>;
using TextLocalize = std::function<std::wstring(const wchar_t* text)>;

// The label of a chip; `localize` turns the Chinese texts into the user's language.
std::wstring FacetLabelWith(FacetKind kind, int32_t key, const TextLocalize& localize,
                            const std::wstring* categoryNames);

struct ChipRun {
  std::wstring text;
  int32_t code = 0;  // 0 "All", else kind << 8 | (key + 1) or the Other code
  bool keep = false;
  float width = 0;  // of the text
};

struct ChipBand {
  FacetKind kind = 0;  // 0: no band
  std::vector<ChipRun> runs;
  std::vector<float> widths;  // of each chip
  float gap = 0;
  bool compressed = false;
  bool ownRow = false;  // the chips take a row of their own (always when besideRoom is 0)
  std::vector<int32_t> facetSet;
  int32_t mediaClass = -1;  // MediaClassShown
};

struct ChipBandInput {
  const DrawerTab* tab = nullptr;
  int32_t quickFilter = 0;
  int32_t previousMediaClass = -1;  // MediaClassShown of the last paint
  float room = 0;                   // W − StripWidth − 16 px − x0
  float besideRoom = 0;  // left of the search box when the chips may share its row; 0: they may not
};

// The chips a drawer shows, fitted into the room: beside the search box when every name fits there
// (the Inbox's chips always, as glyphs when they must), else on a row of their own. Chips without the
// keep flag go last first, an Other chip stands for the dropped keys, and a band that still does not
// fit gets equal glyph chips (the Inbox) or its names cut with "…", each keeping a first character.
ChipBand BuildChipBand(const ChipBandInput& in, const PanelMetricsRecord& m,
                       const std::function<std::wstring(FacetKind, int32_t)>& label, const std::wstring& allText,
                       const std::wstring& otherText, const TextMeasure& measure);

struct CountPillInput {
  bool browseMode = false;
  int64_t shownRows = 0;  // ViewIndex
  int64_t tabItems = 0;
  bool quickFilterSet = false;
  int64_t displayRows = 0;
  int64_t virtualRows = 0;  // header and section-rule rows of This PC among them
  bool searchMode = false;
  int64_t rowsTotal = 0;
};
struct CountPill {
  std::wstring text;
  float width = 0;  // of the pill
};
CountPill BuildCountPill(const CountPillInput& in, const PanelMetricsRecord& m, const TextMeasure& measure);

struct PlaceholderInput {
  int32_t searchMode = 0;
  bool indexRunning = false;
  int64_t indexTotal = 0;
  bool contentRunning = false;  // a content job runs
  int64_t parsed = 0, total = 0, failures = 0;
};
std::wstring SearchPlaceholderText(const PlaceholderInput& in, const TextLocalize& localize);

struct EmptyStateInput {
  bool browseMode = false;
  bool queryEmpty = true;
  bool quickFilterSet = false;
  bool contentSearch = false;
  bool contentDone = true;
  int64_t parsed = 0, total = 0;
  bool searchMode = false;  // full-disk or content search
  bool patternTooLarge = false;  // a "re:" word of the query was refused
};
std::wstring EmptyStateText(const EmptyStateInput& in, const TextLocalize& localize);

// "%d"-style formatting of one or two numbers into a localized format.
std::wstring FormatNumbers(const std::wstring& format, int64_t a, int64_t b = 0);
