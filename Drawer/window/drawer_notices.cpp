/*
 * Brings the results of background work into the panel's state and repaints it. Handlers that
 * receive a heap record adopt it before reading it and stop when adoption yields nothing. State is
 * merged first, then results and selection are refreshed, and RenderPanel comes last so that it
 * shows the new state. DirChangeTick and BatchRepaintTick keep bursts of notices from causing a
 * rescan or a repaint for each one.
 */
#include "Drawer/window/drawer_notices.h"

#include "Drawer/core/app_main.h"
#include "Drawer/core/drawer_folders.h"
#include "Drawer/core/drawer_messages.h"
#include "Drawer/core/drawer_split.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drop_worker.h"
#include "Drawer/core/history.h"
#include "Drawer/core/visible_items.h"
#include "Drawer/preview/peek_popup.h"
#include "Drawer/search/content_jobs.h"
#include "Drawer/search/content_search.h"
#include "Drawer/search/search_modes.h"
#include "Drawer/window/drawer_wndproc.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/panel_notice.h"
#include "Drawer/window/panel_window.h"
#include "Drawer/window/posted_records.h"
#include "Drawer/window/search_hint.h"
#include "Drawer/window/tooltip.h"

uint32_t DirChangeTick = 0;
// When OnExtractBatch last repainted.
uint32_t BatchRepaintTick = 0;

namespace {

// Updates the progress text only while the tooltip is in hint mode; it never opens one over
// another tip.
void RefreshHint() {
  std::wstring hint = SearchHintText();
  if (TooltipState.hintMode && !hint.empty()) ShowTooltip(hint);
}

}  // namespace

void OnDirChanged() {
  uint32_t now = GetTickCount();
  // With a 300 ms window, a notice 100 ms after the last handled one sets the timer to 200 ms.
  // Setting the same timer id again replaces the earlier one, so a burst still ends in one rescan.
  if (!DirChangeDue(now, DirChangeTick)) {
    // One rescan at the end of the quiet window catches what the dropped notice announced.
    if (MainWindow) SetTimer(MainWindow, TIMER_DIR_RESCAN, kDirChangeQuietMs - (now - DirChangeTick), nullptr);
    return;
  }
  // This rescan covers whatever a pending timer was waiting to catch.
  if (MainWindow) KillTimer(MainWindow, TIMER_DIR_RESCAN);
  DirChangeTick = now;
  ClearLastWriteCache();
  RescanDrawer();
  RenderPanel();
}

void OnDirRescanTimer(HWND window) {
  KillTimer(window, TIMER_DIR_RESCAN);
  // Dated back by the whole quiet window, so OnDirChanged finds at least that much time elapsed
  // and does not arm the timer again.
  DirChangeTick = GetTickCount() - kDirChangeQuietMs;
  OnDirChanged();
}

void OnForegroundChanged() { TrackForegroundFolder(); }

void OnPreviewReady(WPARAM requestId, LPARAM record) {
  AdoptedRecord result = AdoptPostedRecord(kRecordPreviewResult, record);
  if (!result.record) return;
  AdoptPreviewResult(static_cast<uint64_t>(requestId), result);
  RenderPanel();
}

void OnIndexDone() {
  // The new index is committed before the results are refreshed, so a name search reads it and not
  // the old one.
  CommitNewIndex();
  IndexProgress.done = IndexProgress.total = 0;
  if (SearchMode == 1) {
    RefreshResults();
    ResetRowSelectionToTop();
  } else if (SearchMode == 2 && ContentProgress.total == 0 && !IsContentSearchRunning()) {
    // Content mode entered before the index was ready: its job starts now.
    StartContentIndexing(MainWindow, CollectContentSearchCandidates());
    RefreshResults();
    ResetRowSelectionToTop();
  }
  RenderPanel();
}

void OnExtractBatch(HWND window, LPARAM record) {
  AdoptedRecord batch = AdoptPostedRecord(kRecordContentBatch, record);
  bool changed = batch.record && MergeContentSearchBatch(batch);
  MSG next;
  // Batches queued behind this one are merged in the same pass; at most 256, so a flood cannot pin us.
  for (int i = 0; i < 256 && PeekMessageW(&next, window, WM_APP_EXTRACT_BATCH, WM_APP_EXTRACT_BATCH, PM_REMOVE); ++i) {
    AdoptedRecord more = AdoptPostedRecord(kRecordContentBatch, next.lParam);
    if (more.record && MergeContentSearchBatch(more)) changed = true;
  }
  // When no batch merged, nothing on screen has changed and the repaint is saved.
  if (!changed) return;
  uint32_t now = GetTickCount();
  LastProgressTick = now;
  // While more batches wait, repaints stay at least 33 ms apart. Once the queue is empty the
  // repaint is no longer held back, so the last merged batch does get shown.
  if (PeekMessageW(&next, window, WM_APP_EXTRACT_BATCH, WM_APP_EXTRACT_BATCH, PM_NOREMOVE) &&
      now - BatchRepaintTick < 33) {
    return;
  }
  BatchRepaintTick = now;
  if (SearchMode == 2) {
    RefreshResults();
    ClearRowSelectionClampOffset();
  }
  RefreshHint();
  RenderPanel();
}

void OnExtractDone(WPARAM failures, LPARAM record) {
  AdoptedRecord job = AdoptPostedRecord(kRecordContentJob, record);
  if (!job.record) return;
  // The job is finished before the refresh, so the results and the hint are built from its final
  // state.
  FinishContentJob(job, static_cast<uint32_t>(failures));
  if (SearchMode == 2) {
    RefreshResults();
    ClearRowSelectionClampOffset();
  }
  RefreshHint();
  RenderPanel();
}

void OnIndexProgress(WPARAM done, LPARAM total) {
  IndexProgress.done = static_cast<int64_t>(done);
  IndexProgress.total = static_cast<int64_t>(total);
  LastProgressTick = GetTickCount();
  RefreshHint();
  RenderPanel();
}

void OnDropProgress() {
  TakeDropProgressNotice();
  LastProgressTick = GetTickCount();
  RenderPanel();
}

void OnDropDone(LPARAM record) {
  AdoptedRecord done = AdoptPostedRecord(kRecordDropDone, record);
  if (!done.record) return;
  // A reference into the adopted record, so the record may be freed only after the notice has been
  // built from it.
  const DropCopyCounts& counts = static_cast<DropDoneRecord*>(done.record)->counts;
  if (counts.copied > 0) {
    RescanDrawer();
    if (MainWindow) PlacePanelWindow();
  }
  DropOutcome outcome;
  outcome.refused = counts.refused;
  for (const DropFailure& f : counts.failures) outcome.failures.push_back({f.name, f.error});
  outcome.failedNames = counts.failedNames;
  // A stopped drop gets an empty notice and so a plain repaint, even if some files had failed.
  NoticeText notice = counts.stopped ? NoticeText() : DropFailedNotice(outcome, UiNoticeLocalize());
  done.Free();
  if (!notice.empty()) {
    ShowPanelNotice(notice);
  } else {
    RenderPanel();
  }
}

// Puts the panel back on top without moving, resizing or activating it, except while a menu is
// open. The folder tracking is posted rather than run inside the hook, and the panel's own
// activation posts nothing.
void CALLBACK OnForegroundEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG, LONG, DWORD, DWORD) {
  if (event != EVENT_SYSTEM_FOREGROUND || !MainWindow || MenuOpen) return;
  SetWindowPos(MainWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  if (window && window != MainWindow) PostMessageW(MainWindow, WM_APP_FOREGROUND_CHANGED, 0, 0);
}
