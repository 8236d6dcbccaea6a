/*
 * Takes files dropped on the panel and lets selected rows be dragged out, both through OLE. An
 * incoming drag sets FilesDraggedOver on entry and clears it on leaving or dropping; the drop
 * copies the paths out of the data object and queues them, so the copying itself runs elsewhere.
 * An outgoing drag turns the selection into a shell data object, blocks inside DoDragDrop until
 * the drag ends, then resets the pointer state and lists the rows again.
 */
#include "Drawer/core/drop_target.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "Drawer/core/app_main.h"
#include "Drawer/core/browse.h"
#include "Drawer/core/drawer_folders.h"
#include "Drawer/core/drawer_log.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drop_worker.h"
#include "Drawer/core/locations.h"
#include "Drawer/core/panel_controller.h"
#include "Drawer/core/shell_items.h"
#include "Drawer/core/text_helpers.h"
#include "Drawer/core/visible_items.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/menus.h"
#include "Drawer/window/panel_window.h"

bool DragOutActive = false;

namespace {

// The one instance is a static object, so Release counts down but deletes nothing. The count
// starts at 1, and balanced calls from OLE cannot bring it to zero.
class DropTarget : public IDropTarget {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
      *out = static_cast<IDropTarget*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&count_)); }
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(InterlockedDecrement(&count_)); }

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    if (effect) *effect = DROPEFFECT_COPY;
    FilesDraggedOver = true;
    // With no tab open there would be no drawer to show under the drag, so the first one is
    // opened.
    if (CurrentTab < 0 && !DrawerTabs.empty()) {
      OpenDrawer(0);
    } else {
      AnimateTick();
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
    if (effect) *effect = DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    FilesDraggedOver = false;
    RenderPanel();
    return S_OK;
  }
  // Answers S_OK even when there is nothing to copy, such as data without CF_HDROP. The target is
  // the first drawer folder, whichever tab is open.
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    FilesDraggedOver = false;
    if (effect) *effect = DROPEFFECT_COPY;
    if (!data) return S_OK;
    FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    if (FAILED(data->GetData(&format, &medium))) return S_OK;
    HDROP drop = static_cast<HDROP>(GlobalLock(medium.hGlobal));
    if (!drop) {
      ReleaseStgMedium(&medium);
      return S_OK;
    }
    // The paths become strings of their own here, so the block can be unlocked and released while
    // the queued copy has yet to start.
    std::vector<std::wstring> paths = DroppedPaths(drop);
    std::vector<std::wstring> folders = GetDrawerFolders();
    if (!folders.empty()) QueueDropCopy(MainWindow, paths, folders[0]);
    RenderPanel();
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    return S_OK;
  }

 private:
  LONG count_ = 1;  // the program's own reference, never given up
};

DropTarget TheDropTarget;

// The standard drop source: the left button drags, Esc cancels, the default cursors show.
class DropSource : public IDropSource {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropSource)) {
      *out = static_cast<IDropSource*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are constants because the object lives on the stack of DragOutSelection and its
  // scope, not its references, ends it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // Esc is tested before the button, so pressing it cancels even if the button is released at the
  // same moment.
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
    if (escape) return DRAGDROP_S_CANCEL;
    if (!(keys & MK_LBUTTON)) return DRAGDROP_S_DROP;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

}  // namespace

IDropTarget* DrawerDropTarget() { return &TheDropTarget; }

std::vector<std::wstring> DroppedPaths(HDROP drop) {
  std::vector<std::wstring> out;
  UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count && i < 100000; ++i) {
    UINT length = DragQueryFileW(drop, i, nullptr, 0);
    if (length == 0) continue;
    // The queried length leaves out the ending null, so the buffer has room for one more and the
    // resize below cuts it off again. A path that reads as empty or longer than first reported is
    // skipped.
    std::wstring path(length + 1, L'\0');
    UINT got = DragQueryFileW(drop, i, &path[0], length + 1);
    if (got == 0 || got > length) continue;
    path.resize(got);
    out.push_back(path);
  }
  return out;
}

void DragOutSelection() {
  // DoDragDrop runs its own message loop, so input handled during a drag could otherwise start a
  // second one inside it.
  if (DragOutActive) return;
  std::vector<PIDLIST_ABSOLUTE> lists;
  std::wstring refused;
  if (DWORD error = ShellItemsOf(CollectTargetPaths(), &lists, &refused)) {
    AppendLogLine(L"drag failed err=" + std::to_wstring(error) + L" path=" + refused);
    return;
  }
  IDataObject* data = ShellDataObject(lists);
  FreeShellItems(&lists);
  if (!data) return;
  DragOutActive = true;
  ReleaseCapture();
  DropSource source;
  DWORD effect = 0;
  DoDragDrop(data, &source, DROPEFFECT_COPY, &effect);
  data->Release();
  DragOutActive = false;
  // The drag loop took the mouse messages, including the release of the button, so the pressed
  // state is cleared by hand.
  PointerState.buttonDown = false;
  CurrentRow = -1;
  if (!BrowsePath.empty()) {
    RefreshBrowse();
  } else {
    RescanDrawer();
    if (MainWindow) PlacePanelWindow();
    RenderPanel();
  }
}
