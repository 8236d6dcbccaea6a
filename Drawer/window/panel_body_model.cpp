/*
 * Turns plain inputs into what the body shows: labels, the fitted chip band, the count pill and
 * the status lines. The results depend on the arguments and constant tables, so no state is kept
 * between calls. BuildChipBand does most of the work: it counts items per key, picks the chips,
 * drops or squeezes them to the room and returns runs with matching widths. A chip's code carries
 * its kind in the high bits and its key plus one in the low byte, which leaves 0 free for the
 * "All" chip.
 */
#include "Drawer/window/panel_body_model.h"

#include <algorithm>
#include <cstddef>

#include "Drawer/core/file_types.h"

namespace {

float PxF(const PanelMetricsRecord& m, int v) { return static_cast<float>(Px(m, v)); }

// Keys below this are always shown (kinds 4..7); 0 for kinds that show only keys with items.
int AlwaysShownBelow(FacetKind kind) {
  switch (kind) {
    case 2:
      return 4;
    case 4:
      return 2;
    case 5:
      return 4;
    case 6:
      return 3;
    case 7:
      return 3;
    default:
      return 0;
  }
}

// Keys 2 to 7 are the audio formats and 8 to 13 the video ones. Keys 0 and 1 name the classes
// themselves, so callers must handle them first: key 1 would come out as 0 here.
int32_t MediaClassOfKey(int32_t key) { return key <= 7 ? 0 : 1; }

// Each run takes its text width plus pad, with a gap between neighbours only: three runs have two
// gaps.
float TotalWidth(const std::vector<ChipRun>& runs, float pad, float gap) {
  float total = 0;
  for (size_t i = 0; i < runs.size(); ++i) total += runs[i].width + pad + (i ? gap : 0);
  return total;
}

}  // namespace

std::wstring FacetLabelWith(FacetKind kind, int32_t key, const TextLocalize& localize,
                            const std::wstring* categoryNames) {
  static const wchar_t* const kMedia[] = {L"MP3", L"WAV", L"FLAC", L"M4A", L"AAC", L"OGG",
                                          L"MP4", L"MOV", L"MKV",  L"AVI", L"WEBM", L"WMV"};
  static const wchar_t* const kArchive[] = {L"ZIP", L"RAR", L"7Z", L"ISO"};
  static const wchar_t* const kSize[] = {L"<500K", L"0.5\u20132M", L"2\u201310M", L"10\u201350M", L">50M"};
  std::wstring other = localize(L"其他");
  switch (kind) {
    case 1:
      // A null categoryNames is allowed and gives the "other" label.
      return key >= 0 && key < kCategoryCount && categoryNames ? categoryNames[key] : other;
    case 2:
      if (key == 0) return L"Office/WPS";
      if (key == 1) return L"PDF";
      if (key == 2) return localize(L"代码");
      return other;
    case 3: {
      if (key < 0 || key >= kFileTypeCount) return other;
      std::wstring ext = FileTypeTable[key].extension;
      // Only ASCII letters are raised, so the result does not depend on the locale.
      for (wchar_t& c : ext) {
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
      }
      return ext;
    }
    case 4:
      if (key == 0) return localize(L"音频");
      if (key == 1) return localize(L"视频");
      // Keys 0 and 1 are taken by the class names, so the table starts at key 2: key 8 is
      // kMedia[6], MP4.
      if (key >= 2 && key <= 13) return kMedia[key - 2];
      return other;
    case 5:
      return key >= 0 && key <= 3 ? kArchive[key] : other;
    case 6:
      if (key == 0) return localize(L"程序");
      if (key == 1) return localize(L"安装包");
      if (key == 2) return localize(L"脚本");
      return other;
    case 7:
      return key >= 0 && key <= 4 ? kSize[key] : other;
    default:
      return other;
  }
}

ChipBand BuildChipBand(const ChipBandInput& in, const PanelMetricsRecord& m,
                       const std::function<std::wstring(FacetKind, int32_t)>& label, const std::wstring& allText,
                       const std::wstring& otherText, const TextMeasure& measure) {
  ChipBand band;
  if (!in.tab) return band;
  FacetKind kind = ChipKindForCategory(in.tab->category, CountDistinctTypes(*in.tab));
  if (kind < 1 || kind > kFacetKindCount) return band;
  band.kind = kind;
  int32_t n = FacetKeyMax[kind - 1];
  // FacetKeyMax holds the highest key, not a count, hence the extra slot; items with a key outside
  // 0..n are not counted.
  std::vector<int64_t> counts(static_cast<size_t>(n) + 1, 0);
  for (const DrawerItem& item : in.tab->items) {
    int32_t key = GroupKeyFor(item, kind);
    if (key >= 0 && key <= n) ++counts[key];
  }

  bool otherSelected = false;
  int32_t sel = -1;
  // A filter of another kind selects nothing here. For example 0x403 is kind 4 with low byte 3, so
  // sel becomes 2, the MP3 chip.
  if ((in.quickFilter >> 8) == kind) {
    if ((in.quickFilter & 0xFF) == kOtherChipKey) {
      otherSelected = true;
    } else {
      sel = (in.quickFilter & 0xFF) - 1;
    }
  }
  // The class whose format chips are shown; -1 matches no class, so no format chips appear.
  int32_t mediaClass = -1;
  if (kind == 4) {
    if (otherSelected) {
      // The Other code does not tell audio from video, so the class of the last paint is kept.
      mediaClass = in.previousMediaClass;
    } else if (sel >= 0) {
      mediaClass = sel <= 1 ? sel : MediaClassOfKey(sel);
    }
  }

  auto add = [&](const std::wstring& text, int32_t code, bool keep) {
    ChipRun run;
    run.text = text;
    run.code = code;
    run.keep = keep;
    run.width = measure(text);
    band.runs.push_back(run);
  };
  // "All" comes first and carries the keep flag, so fitting never drops it.
  add(allText, 0, true);
  int threshold = AlwaysShownBelow(kind);
  for (int32_t key = 0; key <= n; ++key) {
    bool has = counts[key] > 0;
    bool keep = false, shown = false;
    if (kind == 1 || kind == 3) {
      shown = keep = has;
    } else if (kind == 2) {
      shown = keep = true;
    } else if (key < threshold) {
      shown = keep = true;
    } else {
      // Keys past the threshold need items and stay droppable; in kind 4 they must also belong to
      // the open class.
      shown = has && (kind != 4 || MediaClassOfKey(key) == mediaClass);
    }
    if (shown) add(label(kind, key), FacetCode(kind, key), keep);
  }

  float pad = PxF(m, kind == 3 ? 12 : 16);
  float gap = PxF(m, 6);
  // fit may run twice with different rooms, so each run starts again from this full list.
  const std::vector<ChipRun> all = band.runs;
  // Fits the runs into `room`: true when every run stayed and the band needs no squeezing.
  auto fit = [&](float room) {
    band.runs = all;
    band.facetSet.clear();
    while (TotalWidth(band.runs, pad, gap) > room) {
      // Searches from the end for the last run that may go; when only kept runs are left the loop
      // stops, even if they are still too wide.
      size_t i = band.runs.size();
      while (i > 0 && band.runs[i - 1].keep) --i;
      if (i == 0) break;
      band.runs.erase(band.runs.begin() + static_cast<std::ptrdiff_t>(i - 1));
    }
    // Filled before the Other chip is added, so it lists just the keys that have a chip of their
    // own.
    for (const ChipRun& run : band.runs) {
      if (run.code != 0) band.facetSet.push_back((run.code & 0xFF) - 1);
    }
    // Other is shown while it is the active filter, or when a key with items has no chip. Kind 4
    // looks only at formats of the open class, starting at key 2 to pass over the class chips.
    bool wantOther = otherSelected;
    if (!wantOther && (kind == 1 || kind == 5 || kind == 6 || kind == 7 || (kind == 4 && sel >= 0))) {
      for (int32_t key = kind == 4 ? 2 : 0; key <= n && !wantOther; ++key) {
        if (counts[key] == 0) continue;
        if (kind == 4 && MediaClassOfKey(key) != mediaClass) continue;
        wantOther = std::find(band.facetSet.begin(), band.facetSet.end(), key) == band.facetSet.end();
      }
    }
    // Must be taken before Other is added, which would hide that one run was dropped.
    bool whole = band.runs.size() == all.size();
    if (wantOther) add(otherText, OtherChipCode(kind), false);
    return whole && TotalWidth(band.runs, pad, gap) <= room;
  };
  float room = in.room;
  // Kind 1 goes beside the search box whenever there is room at all; the other kinds only if the
  // trial fit loses no chip. The trial leaves its runs in the band, so fit is called again below
  // with the final room.
  band.ownRow = !(in.besideRoom > 0 && (kind == 1 || fit(in.besideRoom)));
  if (!band.ownRow) room = in.besideRoom;
  fit(room);
  band.mediaClass = kind == 4 ? mediaClass : -1;

  size_t k = band.runs.size();
  band.gap = gap;
  if (TotalWidth(band.runs, pad, gap) <= room) {
    for (const ChipRun& run : band.runs) band.widths.push_back(run.width + pad);
    return band;
  }
  band.compressed = true;
  if (kind == 1) {
    // The Inbox's chips become equal glyphs.
    if (k > 1) {
      // The gap shrinks first, so that glyphs can keep 8 px. Unscaled, 10 chips in 100 px get a
      // gap of 20 / 9, about 2.2, and a width of 8; in 200 px the gap stays 6 and the width is
      // 14.6.
      float g = (room - PxF(m, 8) * static_cast<float>(k)) / static_cast<float>(k - 1);
      band.gap = std::min(gap, std::max(0.0f, g));
    }
    float w = (room - static_cast<float>(k - 1) * band.gap) / static_cast<float>(k);
    w = std::min(PxF(m, 20), std::max(PxF(m, 8), w));
    band.widths.assign(k, w);
    return band;
  }
  // Names cut with "…": the widest give way first, none below its first character and "…".
  std::vector<float> least(k);
  float floorSum = 0, widest = 0;
  for (size_t i = 0; i < k; ++i) {
    const ChipRun& run = band.runs[i];
    float whole = run.width + pad;
    // A name already narrower than its cut form keeps its whole width as the minimum.
    least[i] = std::min(whole, measure(run.text.substr(0, 1) + L"\u2026") + PxF(m, 4));
    floorSum += least[i];
    widest = std::max(widest, whole);
  }
  float spare = room - static_cast<float>(k - 1) * gap;
  // Even the minimum widths do not fit with the normal gap, so the gap gives way, down to zero.
  if (floorSum > spare && k > 1) {
    band.gap = std::max(0.0f, (room - floorSum) / static_cast<float>(k - 1));
    spare = room - static_cast<float>(k - 1) * band.gap;
  }
  // Sums the widths when each chip is limited to cap but not below its minimum. The sum never
  // falls as cap grows, which the search below relies on.
  auto widthsFor = [&](float cap, bool store) {
    float sum = 0;
    for (size_t i = 0; i < k; ++i) {
      float w = std::max(least[i], std::min(band.runs[i].width + pad, cap));
      if (store) band.widths.push_back(w);
      sum += w;
    }
    return sum;
  };
  // Bisects for the largest cap that fits. Widths 100, 60 and 30 with 150 to spare end near cap
  // 60: the widest is cut and the others stay whole. lo is the value stored because it is the side
  // that passed the test.
  float lo = 0, hi = widest;
  for (int step = 0; step < 30; ++step) {
    float mid = (lo + hi) / 2;
    if (widthsFor(mid, false) <= spare) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  widthsFor(lo, true);
  return band;
}

CountPill BuildCountPill(const CountPillInput& in, const PanelMetricsRecord& m, const TextMeasure& measure) {
  CountPill pill;
  // A drawer shows its item total, or "3/12" when a quick filter leaves 3 of 12.
  if (!in.browseMode) {
    pill.text = in.quickFilterSet ? std::to_wstring(in.shownRows) + L"/" + std::to_wstring(in.tabItems)
                                  : std::to_wstring(in.tabItems);
  } else {
    // Header and rule rows are not entries, so they are taken off; "+" says the search found more
    // rows than are displayed.
    int64_t c = in.displayRows - in.virtualRows;
    if (c < 0) c = 0;
    pill.text = std::to_wstring(c);
    if (in.searchMode && in.rowsTotal > in.displayRows) pill.text += L"+";
  }
  pill.width = std::max(PxF(m, 26), measure(pill.text) + PxF(m, 14));
  return pill;
}

// Replaces the first two "%d" in order, a then b; everything else, including a third "%d", is
// copied as it stands.
std::wstring FormatNumbers(const std::wstring& format, int64_t a, int64_t b) {
  std::wstring out;
  int used = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == L'%' && i + 1 < format.size() && format[i + 1] == L'd' && used < 2) {
      out += std::to_wstring(used == 0 ? a : b);
      ++used;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

std::wstring SearchPlaceholderText(const PlaceholderInput& in, const TextLocalize& localize) {
  if (in.searchMode == 1) {
    if (!in.indexRunning) return localize(L"全盘搜索…");
    return in.indexTotal > 0 ? localize(L"正在更新全盘索引…") : localize(L"正在准备全盘索引…");
  }
  if (in.searchMode == 2) {
    // Running progress takes precedence over the count of skipped documents, which shows once
    // parsing stops.
    if (in.contentRunning) return FormatNumbers(localize(L"正在解析文档… %d/%d"), in.parsed, in.total);
    if (in.failures > 0) return FormatNumbers(localize(L"内容搜索… 跳过 %d 个不支持的文档"), in.failures);
    return localize(L"内容搜索…");
  }
  return localize(L"快筛…");
}

// The order of the tests decides the text: a refused pattern comes first, then parsing progress,
// which shows even with an empty query.
std::wstring EmptyStateText(const EmptyStateInput& in, const TextLocalize& localize) {
  // Such a word matches nothing: the reason is said, not an empty result.
  if (in.patternTooLarge) return localize(L"re: 模式过长，无法搜索");
  if (in.contentSearch && !in.contentDone && in.total != 0) {
    return localize(L"正在解析正文 ") + std::to_wstring(in.parsed) + L" / " + std::to_wstring(in.total) +
           localize(L" · 已解析部分可搜正文");
  }
  // A search with nothing typed has searched nothing; the search box says which search it is.
  if (in.searchMode && in.queryEmpty) return std::wstring();
  if (in.browseMode) return in.queryEmpty ? localize(L"这个文件夹是空的") : localize(L"没有匹配的条目");
  if (!in.queryEmpty) return localize(L"没有匹配的条目");
  return in.quickFilterSet ? localize(L"这个标签下暂无条目") : localize(L"拖入文件到这里");
}
