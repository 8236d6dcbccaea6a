// A helper of the item test: a plain window that takes file drops, as another program would.
//   drop_catcher X Y W H   shows the window, prints "ready", then one line per dropped path and
//                          ends after the first drop (or after 60 s)
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "tests/support/plain_window.h"

namespace {

// Offers to copy whatever is dragged over the window and prints the paths of the first drop. wmain
// starts OLE, registers the target and then pumps messages, during which OLE calls the target on
// this same thread. Drop ends that loop with a quit message, and a timer ends it when no drop
// comes.
class Catcher : public IDropTarget {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The object lives on wmain's stack, so the counts are constants and no Release ever deletes it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    *effect = DROPEFFECT_COPY;
    FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    if (SUCCEEDED(data->GetData(&format, &medium))) {
      HDROP drop = static_cast<HDROP>(GlobalLock(medium.hGlobal));
      // Index 0xFFFFFFFF asks for the number of files; a failed lock gives 0 and prints no path.
      UINT n = drop ? DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) : 0;
      for (UINT i = 0; i < n; ++i) {
        wchar_t path[1024] = {};
        DragQueryFileW(drop, i, path, 1024);
        std::printf("%ls\n", path);
      }
      if (drop) GlobalUnlock(medium.hGlobal);
      // Comes last, as it may free the memory that `drop` points into.
      ReleaseStgMedium(&medium);
    } else {
      std::printf("no file list\n");
    }
    // Output to a pipe is buffered, so the reader would otherwise see the paths only at exit.
    std::fflush(stdout);
    PostQuitMessage(0);
    return S_OK;
  }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 5 || FAILED(OleInitialize(nullptr))) return 2;
  HWND w = testsupport::ShowPlainWindow(L"DropCatcher", DefWindowProcW, WHITE_BRUSH, 0, _wtoi(argv[1]), _wtoi(argv[2]),
                                        _wtoi(argv[3]), _wtoi(argv[4]));
  Catcher catcher;
  if (!w || FAILED(RegisterDragDrop(w, &catcher))) return 3;
  // Said only after registration, so a caller that waits for it can drop at once.
  std::printf("ready\n");
  std::fflush(stdout);
  SetTimer(w, 1, 60000, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // The window uses DefWindowProcW, which would not act on the timer, so the loop itself checks
    // for it.
    if (msg.message == WM_TIMER) break;
    DispatchMessageW(&msg);
  }
  // Revoked while the window and `catcher` still exist and OLE is still running.
  RevokeDragDrop(w);
  DestroyWindow(w);
  OleUninitialize();
  return 0;
}
