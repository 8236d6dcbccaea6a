// A helper of the item test: drags files with OLE, as a file manager would, until the left button is
// released. Holds the shell's own data object of the files (it carries CF_HDROP).
//   drag_files PATH...   prints "effect=N" (1 copy, 0 none) when the drag ends
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <cstdio>
#include <vector>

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

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2 || FAILED(OleInitialize(nullptr))) return 2;
  std::vector<PIDLIST_ABSOLUTE> lists;
  for (int i = 1; i < argc; ++i) {
    PIDLIST_ABSOLUTE p = nullptr;
    if (SUCCEEDED(SHParseDisplayName(argv[i], nullptr, &p, 0, nullptr)) && p) lists.push_back(p);
  }
  if (lists.empty()) return 3;
  IShellFolder* parent = nullptr;
  PCUITEMID_CHILD first = nullptr;
  if (FAILED(SHBindToParent(lists[0], IID_IShellFolder, reinterpret_cast<void**>(&parent), &first))) return 4;
  std::vector<PCUITEMID_CHILD> children;
  for (PIDLIST_ABSOLUTE p : lists) children.push_back(ILFindLastID(p));
  IDataObject* data = nullptr;
  if (FAILED(parent->GetUIObjectOf(nullptr, static_cast<UINT>(children.size()), children.data(), IID_IDataObject,
                                   nullptr, reinterpret_cast<void**>(&data)))) {
    return 5;
  }
  DropSource source;
  DWORD effect = 0;
  std::printf("dragging\n");  // the caller moves the pointer only once the drag has begun
  std::fflush(stdout);
  HRESULT hr = DoDragDrop(data, &source, DROPEFFECT_COPY, &effect);
  std::printf("hr=%08lx effect=%lu\n", static_cast<unsigned long>(hr), static_cast<unsigned long>(effect));
  data->Release();
  parent->Release();
  for (PIDLIST_ABSOLUTE p : lists) ILFree(p);
  OleUninitialize();
  return 0;
}
