/*
 * Draws page one of a PDF with the Windows Runtime's PDF classes and turns the result into a GDI+
 * bitmap through the picture helper. RenderPdfFirstPage is one long chain: class factory, stream
 * over the caller's bytes, document, page, render options, output stream, decode. The first step
 * that fails turns ok false, the later ones are skipped, and one shared cleanup releases whatever
 * was made. Loading and rendering are asynchronous, so each is waited for while this thread's
 * messages are dispatched. The caller's HGLOBAL ends up either freed here or owned by the input
 * stream.
 */
#include "Drawer/preview/pdf_page.h"

#include <asyncinfo.h>
#include <inspectable.h>
#include <roapi.h>
#include <winstring.h>

#include <algorithm>

#include "Drawer/preview/decode_client.h"
#include "Drawer/preview/preview_files.h"

namespace {

// What the PDF step uses of the Windows Runtime; MinGW declares none of these.
const IID kIID_IRandomAccessStream = {0x905A0FE1, 0xBC53, 0x11DF, {0x8C, 0x49, 0x00, 0x1E, 0x4F, 0xC6, 0x86, 0xDA}};
const IID kIID_IPdfDocumentStatics = {0x433A0B5F, 0xC007, 0x4788, {0x90, 0xF2, 0x08, 0x14, 0x3D, 0x92, 0x25, 0x99}};
const IID kIID_IPdfDocument = {0xAC7EBEDD, 0x80FA, 0x4089, {0x84, 0x6E, 0x81, 0xB7, 0x7F, 0xF5, 0xA8, 0x6C}};
const IID kIID_IPdfPageRenderOptions = {0x3C98056F, 0xB7CF, 0x4C29, {0x9A, 0x04, 0x52, 0xD9, 0x02, 0x67, 0xF4, 0x25}};

struct PdfPageAbi;
struct PdfPageRenderOptionsAbi;

// These structs mirror binary interfaces: a call goes through the slot given by declaration order,
// counted after those of IInspectable. Methods nobody calls here still hold a place, so none may
// be removed, reordered or inserted.
struct AsyncActionAbi : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE put_Completed(IUnknown* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Completed(IUnknown** handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetResults() = 0;
};
// GetResults hands out the loaded object and is meaningful only once the operation has completed,
// so WaitFor must succeed before it is called.
struct AsyncDocumentAbi : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE put_Completed(IUnknown* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Completed(IUnknown** handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetResults(IInspectable** document) = 0;
};
struct PdfDocumentStaticsAbi : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE LoadFromFileAsync(IUnknown* file, AsyncDocumentAbi** operation) = 0;
  virtual HRESULT STDMETHODCALLTYPE LoadFromFileWithPasswordAsync(IUnknown* file, HSTRING password,
                                                                  AsyncDocumentAbi** operation) = 0;
  virtual HRESULT STDMETHODCALLTYPE LoadFromStreamAsync(IUnknown* stream, AsyncDocumentAbi** operation) = 0;
  virtual HRESULT STDMETHODCALLTYPE LoadFromStreamWithPasswordAsync(IUnknown* stream, HSTRING password,
                                                                    AsyncDocumentAbi** operation) = 0;
};
struct PdfDocumentAbi : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE GetPage(UINT32 index, PdfPageAbi** page) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PageCount(UINT32* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsPasswordProtected(boolean* value) = 0;
};
struct PdfPageAbi : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE RenderToStreamAsync(IUnknown* output, AsyncActionAbi** action) = 0;
  virtual HRESULT STDMETHODCALLTYPE RenderWithOptionsToStreamAsync(IUnknown* output, PdfPageRenderOptionsAbi* options,
                                                                   AsyncActionAbi** action) = 0;
};
struct RectAbi {
  FLOAT X, Y, Width, Height;
};
// Slots are counted from the front, so the declaration can stop after the last one used here.
struct PdfPageRenderOptionsAbi : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_SourceRect(RectAbi* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SourceRect(RectAbi value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DestinationWidth(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DestinationWidth(UINT32 value) = 0;
};

using CreateOverStreamFn = HRESULT(WINAPI*)(IStream*, int, REFIID, void**);
using RoInitializeFn = HRESULT(WINAPI*)(RO_INIT_TYPE);
using RoUninitializeFn = void(WINAPI*)();
using RoGetActivationFactoryFn = HRESULT(WINAPI*)(HSTRING, REFIID, void**);
using RoActivateInstanceFn = HRESULT(WINAPI*)(HSTRING, IInspectable**);
using WindowsCreateStringFn = HRESULT(WINAPI*)(PCNZWCH, UINT32, HSTRING*);
using WindowsDeleteStringFn = HRESULT(WINAPI*)(HSTRING);

const int kBsosDefault = 0;
// Applies to each wait on its own: with one for loading and one for rendering, a call can spend
// about 40 seconds waiting.
const ULONGLONG kStepTimeoutMs = 20000;

// Entry points of combase.dll, found at run time. They may be called only after LoadWinRt returned
// true, as a partly filled table is possible when it returns false.
struct WinRt {
  RoInitializeFn initialize = nullptr;
  RoUninitializeFn uninitialize = nullptr;
  RoGetActivationFactoryFn factory = nullptr;
  RoActivateInstanceFn activate = nullptr;
  WindowsCreateStringFn createString = nullptr;
  WindowsDeleteStringFn deleteString = nullptr;
};

// combase stays loaded for the process: a step that timed out may still run inside it.
bool LoadWinRt(WinRt& rt) {
  HMODULE combase = LoadLibraryW(L"combase.dll");
  if (!combase) return false;
  rt.initialize = reinterpret_cast<RoInitializeFn>(reinterpret_cast<void*>(GetProcAddress(combase, "RoInitialize")));
  rt.uninitialize =
      reinterpret_cast<RoUninitializeFn>(reinterpret_cast<void*>(GetProcAddress(combase, "RoUninitialize")));
  rt.factory = reinterpret_cast<RoGetActivationFactoryFn>(
      reinterpret_cast<void*>(GetProcAddress(combase, "RoGetActivationFactory")));
  rt.activate =
      reinterpret_cast<RoActivateInstanceFn>(reinterpret_cast<void*>(GetProcAddress(combase, "RoActivateInstance")));
  rt.createString =
      reinterpret_cast<WindowsCreateStringFn>(reinterpret_cast<void*>(GetProcAddress(combase, "WindowsCreateString")));
  rt.deleteString =
      reinterpret_cast<WindowsDeleteStringFn>(reinterpret_cast<void*>(GetProcAddress(combase, "WindowsDeleteString")));
  // One missing export counts as no runtime at all, which lets RenderPdfFirstPage call each
  // pointer without testing it.
  return rt.initialize && rt.uninitialize && rt.factory && rt.activate && rt.createString && rt.deleteString;
}

template <typename T>
void Release(T*& p) {
  // Accepts null and leaves null behind, so the cleanup can run over every pointer whichever step
  // failed.
  if (p) p->Release();
  p = nullptr;
}

// The renderer's picture, decoded by the picture helper into a box of the page's width and at most
// twice as tall: a tall page is fitted, not decoded at any height.
Gdiplus::Bitmap* DecodeRenderedPage(IStream* output, int width, uint32_t& outWidth, uint32_t& outHeight) {
  outWidth = outHeight = 0;
  HGLOBAL memory = nullptr;
  STATSTG stat = {};
  // The handle is the stream's own memory, not a copy, so it is never freed here. Stat supplies
  // the length because the block can be larger than what was written to it; STATFLAG_NONAME spares
  // a name string that would have to be freed.
  if (FAILED(GetHGlobalFromStream(output, &memory)) || !memory || FAILED(output->Stat(&stat, STATFLAG_NONAME))) {
    return nullptr;
  }
  const void* bytes = GlobalLock(memory);
  if (!bytes) return nullptr;
  // For a width of 640 the box is 640 by 1280. The memory stays locked until the helper returns,
  // as it is given the raw pointer.
  Gdiplus::Bitmap* bitmap = HelperPictureBytesForBox(bytes, static_cast<size_t>(stat.cbSize.QuadPart), width, 2 * width,
                                                     outWidth, outHeight);
  GlobalUnlock(memory);
  return bitmap;
}

// Both kinds of operation answer to IAsyncInfo, so one wait serves loading and rendering. The
// caller keeps its reference to the operation; only the one taken here is released.
bool WaitFor(IInspectable* operation) {
  IAsyncInfo* info = nullptr;
  if (!operation || FAILED(operation->QueryInterface(IID_IAsyncInfo, reinterpret_cast<void**>(&info))) || !info)
    return false;
  bool done = WaitAsyncWithPump(info);
  info->Release();
  return done;
}

}  // namespace

// Polls the status instead of registering a completion handler. Window procedures of this thread
// can run inside this call, so what a message handler may change can differ once it returns.
bool WaitAsyncWithPump(IAsyncInfo* info) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    AsyncStatus status = Started;
    if (FAILED(info->get_Status(&status))) return false;
    // An operation that ended in an error or was cancelled also leaves the loop, but as false.
    if (status != Started) return status == Completed;
    if (GetTickCount64() - start > kStepTimeoutMs) return false;
    // Sleeps 5 ms at most, so completion is noticed soon even when no message arrives.
    // MWMO_INPUTAVAILABLE makes it also return for input that was already seen but is still
    // queued. Dispatching matters because calls into a single-threaded apartment arrive as
    // messages, and blocking them could stall the operation.
    DWORD wake = MsgWaitForMultipleObjectsEx(0, nullptr, 5, QS_ALLINPUT | QS_POINTER | QS_TOUCH, MWMO_INPUTAVAILABLE);
    if (wake == WAIT_OBJECT_0) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
  }
}

// Has the signature and the ownership rule of RenderPdfFirstPage, so either can be called in the
// other's place and the caller never frees the handle afterwards.
Gdiplus::Bitmap* NoPdfPage(HGLOBAL pdf, int, uint32_t& outWidth, uint32_t& outHeight) {
  outWidth = outHeight = 0;
  if (pdf) GlobalFree(pdf);
  return nullptr;
}

bool SystemHasPdfRenderer() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  // Wine's ntdll exports this name and that of Windows does not.
  return !(ntdll && GetProcAddress(ntdll, "wine_get_version"));
}

Gdiplus::Bitmap* RenderPdfFirstPage(HGLOBAL pdf, int width, uint32_t& outWidth, uint32_t& outHeight) {
  outWidth = outHeight = 0;
  WinRt rt;
  HMODULE shcore = LoadLibraryW(L"shcore.dll");  // kept loaded, like combase
  CreateOverStreamFn overStream =
      shcore ? reinterpret_cast<CreateOverStreamFn>(
                   reinterpret_cast<void*>(GetProcAddress(shcore, "CreateRandomAccessStreamOverStream")))
             : nullptr;
  // Nothing but the handle is held at this point, so freeing it is the whole cleanup.
  if (!overStream || !LoadWinRt(rt)) {
    GlobalFree(pdf);
    return nullptr;
  }
  HRESULT init = rt.initialize(RO_INIT_MULTITHREADED);
  // RPC_E_CHANGED_MODE means the thread already belongs to another kind of apartment. The runtime
  // is usable there too, but that result adds no initialization for this call to undo.
  if (init != S_OK && init != S_FALSE && init != RPC_E_CHANGED_MODE) {
    GlobalFree(pdf);
    return nullptr;
  }

  // All start as null because the cleanup at the end visits each of them, reached or not.
  Gdiplus::Bitmap* bitmap = nullptr;
  HSTRING documentClass = nullptr, optionsClass = nullptr;
  PdfDocumentStaticsAbi* statics = nullptr;
  IStream* input = nullptr;
  IUnknown* inputRandom = nullptr;
  AsyncDocumentAbi* loading = nullptr;
  IInspectable* documentObject = nullptr;
  PdfDocumentAbi* document = nullptr;
  PdfPageAbi* page = nullptr;
  IInspectable* optionsObject = nullptr;
  PdfPageRenderOptionsAbi* options = nullptr;
  IStream* output = nullptr;
  IUnknown* outputRandom = nullptr;
  AsyncActionAbi* rendering = nullptr;

  static const wchar_t kDocument[] = L"Windows.Data.Pdf.PdfDocument";
  static const wchar_t kOptions[] = L"Windows.Data.Pdf.PdfPageRenderOptions";
  // The activation factory comes first: where the PDF classes are missing this fails, before the
  // stream bridge is called (Wine's aborts the process).
  bool ok = SUCCEEDED(rt.createString(kDocument, static_cast<UINT32>(wcslen(kDocument)), &documentClass)) &&
            SUCCEEDED(rt.factory(documentClass, kIID_IPdfDocumentStatics, reinterpret_cast<void**>(&statics))) &&
            statics;
  // From here the stream owns the bytes and frees them on its last release.
  if (ok) {
    // TRUE makes the stream free the block on its last release. The local handle is cleared only
    // on success: left set, it would be freed a second time at the end; cleared after a failure,
    // it would leak.
    ok = SUCCEEDED(CreateStreamOnHGlobal(pdf, TRUE, &input)) && input;
    if (ok) pdf = nullptr;
  }
  ok = ok && SUCCEEDED(overStream(input, kBsosDefault, kIID_IRandomAccessStream, reinterpret_cast<void**>(&inputRandom))) &&
       inputRandom;
  // The order inside the condition counts: results are asked for only after the wait reported
  // completion. After a time-out the operation is merely released, and its own hold on the stream
  // keeps the bytes alive.
  ok = ok && SUCCEEDED(statics->LoadFromStreamAsync(inputRandom, &loading)) && loading && WaitFor(loading);
  ok = ok && SUCCEEDED(loading->GetResults(&documentObject)) && documentObject;
  ok = ok && SUCCEEDED(documentObject->QueryInterface(kIID_IPdfDocument, reinterpret_cast<void**>(&document))) &&
       document;
  ok = ok && SUCCEEDED(document->GetPage(0, &page)) && page;
  ok = ok && SUCCEEDED(rt.createString(kOptions, static_cast<UINT32>(wcslen(kOptions)), &optionsClass)) &&
       SUCCEEDED(rt.activate(optionsClass, &optionsObject)) && optionsObject;
  ok = ok && SUCCEEDED(optionsObject->QueryInterface(kIID_IPdfPageRenderOptions, reinterpret_cast<void**>(&options))) &&
       options;
  // A width of 300 becomes 640, 1000 stays as it is, and 5000 becomes 2400.
  const UINT32 destinationWidth = static_cast<UINT32>(std::min(std::max(width, 640), 2400));
  // Only the width is set, so the renderer derives the height from the page's proportions.
  ok = ok && SUCCEEDED(options->put_DestinationWidth(destinationWidth));
  // With a null handle the stream allocates its own block and grows it as the page is written.
  ok = ok && SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &output)) && output;
  ok = ok && SUCCEEDED(overStream(output, kBsosDefault, kIID_IRandomAccessStream, reinterpret_cast<void**>(&outputRandom))) &&
       outputRandom;
  ok = ok && SUCCEEDED(page->RenderWithOptionsToStreamAsync(outputRandom, options, &rendering)) && rendering &&
       WaitFor(rendering);
  // The decode box follows the clamped width, not the caller's, so it is at most 2400 by 4800.
  if (ok) bitmap = DecodeRenderedPage(output, static_cast<int>(destinationWidth), outWidth, outHeight);

  // Released roughly in reverse order of creation, and all before the runtime is uninitialized
  // below, since its objects must not outlive the apartment they rely on.
  Release(rendering);
  Release(outputRandom);
  Release(output);
  Release(options);
  Release(optionsObject);
  Release(page);
  Release(document);
  Release(documentObject);
  Release(loading);
  Release(inputRandom);
  Release(input);
  Release(statics);
  if (optionsClass) rt.deleteString(optionsClass);
  if (documentClass) rt.deleteString(documentClass);
  // Still set only when the input stream never took the bytes over.
  if (pdf) GlobalFree(pdf);
  // Balances the initialize call exactly when it counted, which includes S_FALSE.
  if (SUCCEEDED(init) && init != RPC_E_CHANGED_MODE) rt.uninitialize();
  return bitmap;
}
