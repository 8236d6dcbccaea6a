// A helper of the item tests: drags files with OLE, as a file manager would. Shows a small window
// around 100,100; a left-button press on it starts the drag, which lasts until the button is released.
// The press must reach one of Wine's windows: only then does Wine know the button is down, and the
// X server hands the pointer to this program for the length of the drag. Holds the shell's own data
// object of the files (it carries CF_HDROP).
//   drag_files PATH...   prints "ready" once the window shows, "dragging" when the press starts the
//                        drag and "hr=H effect=N" (1 copy, 0 none) when it ends; gives up after 60 s
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <cstdio>
#include <vector>

#include "tests/support/plain_window.h"

namespace {

class DropSource : public IDropSource {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropSource)) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
    if (escape) return DRAGDROP_S_CANCEL;
    return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

IDataObject* Data = nullptr;
bool Dragged = false;

void Drag() {
  DropSource source;
  DWORD effect = 0;
  std::printf("dragging\n");  // the caller moves the pointer only once the drag has begun
  std::fflush(stdout);
  HRESULT hr = DoDragDrop(Data, &source, DROPEFFECT_COPY, &effect);
  std::printf("hr=%08lx effect=%lu\n", static_cast<unsigned long>(hr), static_cast<unsigned long>(effect));
  std::fflush(stdout);
  Dragged = true;
  PostQuitMessage(0);
}

LRESULT CALLBACK SourceProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_LBUTTONDOWN && !Dragged) {
    Drag();
    return 0;
  }
  if (msg == WM_TIMER) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2 || FAILED(OleInitialize(nullptr))) return 2;
  std::vector<PIDLIST_ABSOLUTE> lists;
  for (int i = 1; i < argc; ++i) {
    PIDLIST_ABSOLUTE p = nullptr;
    // The shell parses a name ending in "." or " " as the trimmed one: such a name gets an item of
    // its exact name, as a file manager listing it has.
    size_t n = wcslen(argv[i]);
    if (n > 0 && (argv[i][n - 1] == L'.' || argv[i][n - 1] == L' ')) p = SHSimpleIDListFromPath(argv[i]);
    if (!p && FAILED(SHParseDisplayName(argv[i], nullptr, &p, 0, nullptr))) p = nullptr;
    if (p) lists.push_back(p);
  }
  if (lists.empty()) return 3;
  IShellFolder* parent = nullptr;
  PCUITEMID_CHILD first = nullptr;
  if (FAILED(SHBindToParent(lists[0], IID_IShellFolder, reinterpret_cast<void**>(&parent), &first))) return 4;
  std::vector<PCUITEMID_CHILD> children;
  for (PIDLIST_ABSOLUTE p : lists) children.push_back(ILFindLastID(p));
  if (FAILED(parent->GetUIObjectOf(nullptr, static_cast<UINT>(children.size()), children.data(), IID_IDataObject,
                                   nullptr, reinterpret_cast<void**>(&Data)))) {
    return 5;
  }
  HWND w = testsupport::ShowPlainWindow(L"DragSource", SourceProc, GRAY_BRUSH, WS_EX_TOPMOST, 80, 80, 40, 40);
  if (!w) return 6;
  SetTimer(w, 1, 60000, nullptr);
  std::printf("ready\n");
  std::fflush(stdout);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  DestroyWindow(w);
  Data->Release();
  parent->Release();
  for (PIDLIST_ABSOLUTE p : lists) ILFree(p);
  OleUninitialize();
  return Dragged ? 0 : 7;
}
