#include "Drawer/preview/image_decode.h"

#include <propidl.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "Drawer/core/access_time.h"
#include "Drawer/preview/image_header.h"
#include "Drawer/preview/preview_platform.h"
#include "Drawer/preview/preview_rules.h"
#include "Drawer/preview/visual_sources.h"
#include "Drawer/search/work_stop.h"

// MinGW's wincodec.h lacks the decoder-side transform interface.
MIDL_INTERFACE("3B16811B-6A43-4ec9-B713-3D5A0C13B940")
IWICBitmapSourceTransformDecl : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT width, UINT height,
                                               WICPixelFormatGUID* format, WICBitmapTransformOptions transform,
                                               UINT stride, UINT bufferSize, BYTE* buffer) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClosestSize(UINT* width, UINT* height) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClosestPixelFormat(WICPixelFormatGUID* format) = 0;
  virtual HRESULT STDMETHODCALLTYPE DoesSupportTransform(WICBitmapTransformOptions transform, BOOL* supported) = 0;
};

namespace {

const IID kIidSourceTransform = {0x3B16811B, 0x6A43, 0x4ec9, {0xB7, 0x13, 0x3D, 0x5A, 0x0C, 0x13, 0xB9, 0x40}};

template <typename T>
struct ComPtr {
  T* p = nullptr;
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (p) p->Release();
  }
  T** out() { return &p; }
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

using Gdiplus::Bitmap;

// A new tw × th ARGB bitmap drawn from a BGRA buffer of cw × ch (high-quality bicubic).
Bitmap* BitmapFromPixels(BYTE* pixels, UINT cw, UINT ch, UINT tw, UINT th) {
  Bitmap wrapper(static_cast<INT>(cw), static_cast<INT>(ch), static_cast<INT>(cw * 4), PixelFormat32bppARGB, pixels);
  if (wrapper.GetLastStatus() != Gdiplus::Ok) return nullptr;
  auto* out = new Bitmap(static_cast<INT>(tw), static_cast<INT>(th), PixelFormat32bppARGB);
  if (!out) return nullptr;
  if (out->GetLastStatus() != Gdiplus::Ok) {
    delete out;
    return nullptr;
  }
  {
    Gdiplus::Graphics g(out);
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    if (cw == tw && ch == th) {
      g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    }
    Gdiplus::ImageAttributes clampEdges;
    clampEdges.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    g.DrawImage(&wrapper, Gdiplus::Rect(0, 0, static_cast<INT>(tw), static_cast<INT>(th)), 0, 0,
                static_cast<INT>(cw), static_cast<INT>(ch), Gdiplus::UnitPixel, &clampEdges);
  }
  return out;
}

// Buffer sizes guarded against overflow: a row of w pixels and h rows of 4 bytes.
bool PixelBufferSize(UINT w, UINT h, UINT& bytes) {
  uint64_t n = static_cast<uint64_t>(w) * h * 4;
  if (w == 0 || h == 0 || n > 0x7FFFFFFFull) return false;
  bytes = static_cast<UINT>(n);
  return true;
}

struct OpenFrame {
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  UINT width = 0, height = 0;
  int orientation = 1;
};

// Pixels being decoded at once by all threads together. A decode that would take them past the
// budget waits until the others end (one larger picture still runs, alone), and gives up once its
// work is stopped.
std::mutex decodeLock;
std::condition_variable decodeEnded;
uint64_t pixelsDecoding = 0;

struct DecodePixelsHold {
  uint64_t pixels = 0;
  bool held = false;
  explicit DecodePixelsHold(uint64_t n) : pixels(n) {
    std::unique_lock<std::mutex> lock(decodeLock);
    while (pixelsDecoding > 0 && pixelsDecoding + pixels > kDecodePixelBudget) {
      if (WorkStopped()) return;
      decodeEnded.wait_for(lock, std::chrono::milliseconds(20));
    }
    pixelsDecoding += pixels;
    held = true;
  }
  ~DecodePixelsHold() {
    if (!held) return;
    {
      std::lock_guard<std::mutex> lock(decodeLock);
      pixelsDecoding -= pixels;
    }
    decodeEnded.notify_all();
  }
  DecodePixelsHold(const DecodePixelsHold&) = delete;
  DecodePixelsHold& operator=(const DecodePixelsHold&) = delete;
};

// What the file's first bytes declare, for a file large enough to hold it; false when the header
// reader cannot tell.
bool ReadDeclaredHeader(const std::wstring& path, ImageHeaderInfo& info) {
  HANDLE file = OpenForReadKeepAccessTime(path);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::vector<unsigned char> head(kImageHeaderBytes);
  DWORD got = 0;
  LARGE_INTEGER size = {};
  bool ok = ReadFile(file, head.data(), static_cast<DWORD>(head.size()), &got, nullptr) &&
            ReadImageHeader(head.data(), got, info) && GetFileSizeEx(file, &size) &&
            static_cast<uint64_t>(size.QuadPart) >= info.leastFileBytes;
  CloseHandle(file);
  return ok;
}

// A 64 x 64 grey JPEG: every block a DC difference of 0 and an end of block, one bit each.
std::vector<unsigned char> SmallJpeg() {
  std::vector<unsigned char> j = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
  j.insert(j.end(), 64, 1);
  const unsigned char frame[] = {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x40, 0x00, 0x40, 0x01, 0x01, 0x11, 0x00};
  j.insert(j.end(), frame, frame + sizeof frame);
  for (unsigned char table : {0x00, 0x10}) {
    const unsigned char head[] = {0xFF, 0xC4, 0x00, 0x14, table, 0x01};
    j.insert(j.end(), head, head + sizeof head);
    j.insert(j.end(), 16, 0);  // 15 more code lengths, then the one value 0
  }
  const unsigned char scan[] = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00};
  j.insert(j.end(), scan, scan + sizeof scan);
  j.insert(j.end(), 16, 0);
  j.push_back(0xFF);
  j.push_back(0xD9);
  return j;
}

// A picture's bytes in a memory stream, with how its codec may decode it and the orientation the
// header reader finds in them (1 when none).
struct PictureBytes {
  IStream* stream = nullptr;
  PictureDecodePlan plan = kDecodeRefused;
  int orientation = 1;
  PictureBytes() = default;
  PictureBytes(const PictureBytes&) = delete;
  PictureBytes& operator=(const PictureBytes&) = delete;
  ~PictureBytes() {
    if (stream) stream->Release();
  }
};

PictureDecodePlan PlatformPlan(PictureDecodePlan plan);

// Plans the decode of the stream's bytes; a stream no codec may see is let go.
void PlanStream(IStream* stream, PictureBytes& out) {
  out.stream = stream;
  if (!stream) return;
  HGLOBAL memory = nullptr;
  STATSTG stat = {};
  if (SUCCEEDED(GetHGlobalFromStream(stream, &memory)) && memory && SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME))) {
    if (const void* bytes = GlobalLock(memory)) {
      const auto* data = static_cast<const unsigned char*>(bytes);
      size_t size = static_cast<size_t>(stat.cbSize.QuadPart);
      out.plan = PlatformPlan(PlanPictureDecode(data, size));
      ImageHeaderInfo info;
      if (out.plan != kDecodeRefused && ReadImageHeader(data, size, info)) out.orientation = info.orientation;
      GlobalUnlock(memory);
    }
  }
  if (out.plan == kDecodeRefused || out.plan == kDecodeTooLarge) {
    stream->Release();
    out.stream = nullptr;
  }
}

// The bytes copied into a stream of their own.
IStream* BytesToStream(const void* data, size_t size) {
  if (!data || size == 0 || size > 0x7FFFFFFF) return nullptr;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  void* to = memory ? GlobalLock(memory) : nullptr;
  if (!to) {
    if (memory) GlobalFree(memory);
    return nullptr;
  }
  memcpy(to, data, size);
  GlobalUnlock(memory);
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream)) || !stream) {
    GlobalFree(memory);
    return nullptr;
  }
  return stream;
}

// The codec's metadata names the orientation; where it names none (Wine answers no metadata query),
// the header reader's, so the pixels are turned as the card was laid out.
int FrameOrientation(IWICBitmapFrameDecode* frame, int headerOrientation) {
  int orientation = ReadExifOrientation(frame);
  return orientation != 1 ? orientation : headerOrientation;
}

bool OpenFirstFrame(IStream* stream, int headerOrientation, OpenFrame& f) {
  IWICImagingFactory* factory = SharedWicFactory();
  if (!factory || !stream) return false;
  LARGE_INTEGER zero = {};
  if (FAILED(stream->Seek(zero, STREAM_SEEK_SET, nullptr))) return false;
  HRESULT hr = factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnLoad, f.decoder.out());
  if (FAILED(hr) || !f.decoder) return false;
  if (FAILED(f.decoder->GetFrame(0, f.frame.out())) || !f.frame) return false;
  // A format the header reader does not know is held to the same budget once its codec tells the size.
  if (FAILED(f.frame->GetSize(&f.width, &f.height)) || !WithinPictureBudget(f.width, f.height)) return false;
  f.orientation = FrameOrientation(f.frame.p, headerOrientation);
  return true;
}

// Step 1: the codec's own scaled decode; only a real reduction counts.
Bitmap* DecodeScaledByCodec(OpenFrame& f, const FitResult& fit) {
  ComPtr<IWICBitmapSourceTransformDecl> transform;
  if (FAILED(f.frame->QueryInterface(kIidSourceTransform, reinterpret_cast<void**>(transform.out()))) || !transform) {
    return nullptr;
  }
  UINT cw = fit.targetWidth, ch = fit.targetHeight;
  if (FAILED(transform->GetClosestSize(&cw, &ch))) return nullptr;
  if (cw < fit.targetWidth || ch < fit.targetHeight || !WithinDecodeBudget(cw, ch) ||
      static_cast<uint64_t>(cw) * ch >= static_cast<uint64_t>(f.width) * f.height) {
    return nullptr;
  }
  UINT bytes = 0;
  if (!PixelBufferSize(cw, ch, bytes)) return nullptr;
  std::unique_ptr<BYTE[]> pixels(new (std::nothrow) BYTE[bytes]);
  if (!pixels) return nullptr;
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
  if (FAILED(transform->CopyPixels(nullptr, cw, ch, &format, WICBitmapTransformRotate0, cw * 4, bytes, pixels.get())) ||
      format != GUID_WICPixelFormat32bppBGRA) {
    return nullptr;
  }
  return BitmapFromPixels(pixels.get(), cw, ch, fit.targetWidth, fit.targetHeight);
}

// Step 2: a Fant scaler and a format converter. Scaling the frame first keeps a codec that decodes
// whole pictures from having a converted full-size copy made as well; when the scaler cannot take
// the frame's own format, the converter goes first.
Bitmap* DecodeConverted(OpenFrame& f, const FitResult& fit) {
  IWICImagingFactory* factory = SharedWicFactory();
  bool scale = fit.targetWidth != f.width || fit.targetHeight != f.height;
  for (int order = scale ? 0 : 1; order < 2; ++order) {
    ComPtr<IWICFormatConverter> converter;
    ComPtr<IWICBitmapScaler> scaler;
    if (FAILED(factory->CreateFormatConverter(converter.out())) || !converter) return nullptr;
    IWICBitmapSource* source = nullptr;
    if (order == 0) {
      if (FAILED(factory->CreateBitmapScaler(scaler.out())) || !scaler ||
          FAILED(scaler->Initialize(f.frame.p, fit.targetWidth, fit.targetHeight, WICBitmapInterpolationModeFant)) ||
          FAILED(converter->Initialize(scaler.p, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                       WICBitmapPaletteTypeCustom))) {
        continue;
      }
      source = converter.p;
    } else {
      if (FAILED(converter->Initialize(f.frame.p, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                       WICBitmapPaletteTypeCustom))) {
        return nullptr;
      }
      source = converter.p;
      if (scale && SUCCEEDED(factory->CreateBitmapScaler(scaler.out())) && scaler &&
          SUCCEEDED(scaler->Initialize(converter.p, fit.targetWidth, fit.targetHeight, WICBitmapInterpolationModeFant))) {
        source = scaler.p;
      }
    }
    UINT sw = 0, sh = 0;
    UINT bytes = 0;
    if (FAILED(source->GetSize(&sw, &sh)) || !PixelBufferSize(sw, sh, bytes)) return nullptr;
    std::unique_ptr<BYTE[]> pixels(new (std::nothrow) BYTE[bytes]);
    if (!pixels) return nullptr;
    if (FAILED(source->CopyPixels(nullptr, sw * 4, bytes, pixels.get()))) {
      if (order == 0) continue;
      return nullptr;
    }
    return BitmapFromPixels(pixels.get(), sw, sh, fit.targetWidth, fit.targetHeight);
  }
  return nullptr;
}

// Step 3: GDI+ decodes the whole picture.
Bitmap* DecodeWithGdiplus(IStream* stream, int headerOrientation, int boxWidth, int boxHeight, uint32_t& width,
                          uint32_t& height) {
  LARGE_INTEGER zero = {};
  if (FAILED(stream->Seek(zero, STREAM_SEEK_SET, nullptr))) return nullptr;
  Bitmap* out = nullptr;
  {
    Bitmap source(stream);
    UINT w = source.GetWidth(), h = source.GetHeight();
    if (source.GetLastStatus() == Gdiplus::Ok && WithinDecodeBudget(w, h)) {
      int orientation = headerOrientation;
      UINT size = source.GetPropertyItemSize(PropertyTagOrientation);
      if (size >= sizeof(Gdiplus::PropertyItem) && size < 4096) {
        std::vector<BYTE> buffer(size);
        auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
        if (source.GetPropertyItem(PropertyTagOrientation, size, item) == Gdiplus::Ok && item->length >= 2 &&
            item->value) {
          int v = *static_cast<const uint16_t*>(item->value);
          if (v >= 2 && v <= 8) orientation = v;
        }
      }
      FitResult fit = FitPictureToBox(w, h, orientation, boxWidth, boxHeight);
      out = new Bitmap(static_cast<INT>(fit.targetWidth), static_cast<INT>(fit.targetHeight),
                                      PixelFormat32bppARGB);
      if (out && out->GetLastStatus() == Gdiplus::Ok) {
        {
          Gdiplus::Graphics g(out);
          g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
          g.DrawImage(&source, 0, 0, static_cast<INT>(fit.targetWidth), static_cast<INT>(fit.targetHeight));
        }
        ApplyOrientation(out, orientation);
        width = fit.reportedWidth;
        height = fit.reportedHeight;
      } else {
        delete out;
        out = nullptr;
      }
    }
  }
  return out;
}

// The one decode every picture goes through, fitted into the box: the steps its plan allows. A
// picture over the decode budget is read only by the codec's own reduced decode; where that fails
// (or the codec has none) it is too large to preview.
Bitmap* DecodePlanned(PictureBytes& bytes, int boxWidth, int boxHeight, uint32_t& width, uint32_t& height,
                      bool* tooLarge) {
  width = height = 0;
  if (bytes.plan == kDecodeTooLarge && tooLarge) *tooLarge = true;
  if (!bytes.stream) return nullptr;
  PictureDecodePlan plan = bytes.plan;
  Bitmap* out = nullptr;
  {
    OpenFrame f;
    if (OpenFirstFrame(bytes.stream, bytes.orientation, f)) {
      // A format the header reader does not know is held to the budget once its codec tells the size.
      if (plan == kDecodeWhole && !WithinDecodeBudget(f.width, f.height)) plan = kDecodeScaledOnly;
      FitResult fit = FitPictureToBox(f.width, f.height, f.orientation, boxWidth, boxHeight);
      out = DecodeScaledByCodec(f, fit);
      if (!out && plan == kDecodeWhole) out = DecodeConverted(f, fit);
      if (out) {
        ApplyOrientation(out, f.orientation);
        width = fit.reportedWidth;
        height = fit.reportedHeight;
      }
    }
  }
  if (!out && plan == kDecodeWhole) {
    out = DecodeWithGdiplus(bytes.stream, bytes.orientation, boxWidth, boxHeight, width, height);
  }
  if (!out && plan == kDecodeScaledOnly && tooLarge) *tooLarge = true;
  return out;
}

// Whether the platform's JPEG codec decodes at a reduced size, asked once of a small picture. Where it
// cannot (Wine's decodes the whole picture as it opens it), a JPEG over the budget is never opened.
bool CodecDecodesReduced() {
  static const bool reduces = [] {
    std::vector<unsigned char> jpeg = SmallJpeg();
    PictureBytes bytes;
    PlanStream(BytesToStream(jpeg.data(), jpeg.size()), bytes);
    OpenFrame f;
    ComPtr<IWICBitmapSourceTransformDecl> transform;
    UINT cw = 8, ch = 8;
    return OpenFirstFrame(bytes.stream, 1, f) &&
           SUCCEEDED(f.frame->QueryInterface(kIidSourceTransform, reinterpret_cast<void**>(transform.out()))) &&
           transform && SUCCEEDED(transform->GetClosestSize(&cw, &ch)) && cw < 64 && ch < 64;
  }();
  return reduces;
}

// The plan, with a decode only its codec could reduce too large where the codec cannot.
PictureDecodePlan PlatformPlan(PictureDecodePlan plan) {
  return plan == kDecodeScaledOnly && !CodecDecodesReduced() ? kDecodeTooLarge : plan;
}

// The pixels a decode holds the shared budget for: a format the header reader does not know takes
// all of it.
uint64_t HeldPixels(bool known, const ImageHeaderInfo& info) { return known ? info.largestPixels : kDecodePixelBudget; }

}  // namespace

IWICImagingFactory* SharedWicFactory() {
  // A function-local static is initialised once even when two threads ask at the same moment.
  static IWICImagingFactory* factory = [] {
    IWICImagingFactory* f = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(&f));
    if (hr == CO_E_NOTINITIALIZED && SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
      // A first caller without COM: the thread stays initialised, as the factory is kept for good.
      hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                            reinterpret_cast<void**>(&f));
    }
    return SUCCEEDED(hr) ? f : nullptr;
  }();
  return factory;
}

int ReadExifOrientation(IWICBitmapFrameDecode* frame) {
  return frame && PreviewPlatform.exifOrientation ? PreviewPlatform.exifOrientation(frame) : 1;
}

int ReadExifOrientationFromMetadata(IWICBitmapFrameDecode* frame) {
  ComPtr<IWICMetadataQueryReader> reader;
  if (FAILED(frame->GetMetadataQueryReader(reader.out())) || !reader) return 1;
  int value = 1;
  const wchar_t* queries[2] = {L"/app1/ifd/{ushort=274}", L"/app1/ifd/exif/{ushort=274}"};
  for (const wchar_t* query : queries) {
    PROPVARIANT v;
    PropVariantInit(&v);
    HRESULT hr = reader->GetMetadataByName(query, &v);
    int read = 1;
    if (SUCCEEDED(hr)) {
      if (v.vt == VT_UI2) read = v.uiVal;
      else if (v.vt == VT_UI4) read = static_cast<int>(v.ulVal > 100 ? 100 : v.ulVal);
      else if (v.vt == VT_I2) read = v.iVal;
    }
    PropVariantClear(&v);
    value = read;
    if (SUCCEEDED(hr) && read != 1) break;
  }
  return value >= 1 && value <= 8 ? value : 1;
}

void ApplyOrientation(Bitmap* bitmap, int orientation) {
  int rotateFlip = RotateFlipForOrientation(orientation);
  if (bitmap && rotateFlip != 0) bitmap->RotateFlip(static_cast<Gdiplus::RotateFlipType>(rotateFlip));
}

Bitmap* DecodePictureForBox(const std::wstring& path, int boxWidth, int boxHeight, uint32_t& width, uint32_t& height,
                            bool* unreadable, bool* tooLarge) {
  width = height = 0;
  if (unreadable) *unreadable = false;
  if (tooLarge) *tooLarge = false;
  // A picture its first bytes already show too large is not read whole.
  ImageHeaderInfo info;
  bool known = ReadDeclaredHeader(path, info);
  if (known && PlatformPlan(PlanForHeader(info)) == kDecodeTooLarge) {
    if (tooLarge) *tooLarge = true;
    return nullptr;
  }
  // A codec may decode the whole picture as it opens it: the budget is taken before the file is read.
  DecodePixelsHold hold(HeldPixels(known, info));
  if (!hold.held) return nullptr;
  PictureBytes bytes;
  IStream* stream = FileToStream(path);
  if (unreadable) *unreadable = !stream;
  PlanStream(stream, bytes);
  return DecodePlanned(bytes, boxWidth, boxHeight, width, height, tooLarge);
}

Bitmap* DecodePictureBytesForBox(const void* data, size_t size, int boxWidth, int boxHeight, uint32_t& width,
                                 uint32_t& height, bool* tooLarge) {
  width = height = 0;
  if (tooLarge) *tooLarge = false;
  ImageHeaderInfo info;
  bool known = data && ReadImageHeader(static_cast<const unsigned char*>(data), size, info);
  DecodePixelsHold hold(HeldPixels(known, info));
  if (!hold.held) return nullptr;
  PictureBytes bytes;
  PlanStream(BytesToStream(data, size), bytes);
  uint32_t fullWidth = 0, fullHeight = 0;
  Bitmap* out = DecodePlanned(bytes, boxWidth, boxHeight, fullWidth, fullHeight, tooLarge);
  if (out) {
    width = out->GetWidth();
    height = out->GetHeight();
  }
  return out;
}

bool ReadImagePixelSize(const std::wstring& path, uint32_t& width, uint32_t& height) {
  width = height = 0;
  HANDLE file = OpenForReadKeepAccessTime(path);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Only the first bytes: no codec runs in the drawer's process (its helper tells the rest).
  std::vector<unsigned char> head(kImageHeaderBytes);
  DWORD got = 0;
  ImageHeaderInfo info;
  bool read = ReadFile(file, head.data(), static_cast<DWORD>(head.size()), &got, nullptr);
  LARGE_INTEGER fileSize = {};
  bool ok = read && ReadImageHeader(head.data(), got, info) && WithinPictureBudget(info.width, info.height) &&
            GetFileSizeEx(file, &fileSize) && static_cast<uint64_t>(fileSize.QuadPart) >= info.leastFileBytes;
  if (ok) {
    bool swap = OrientationSwapsSides(info.orientation);
    width = swap ? info.height : info.width;
    height = swap ? info.width : info.height;
  }
  CloseHandle(file);
  return ok;
}

Bitmap* DecodeSmallPicture(const std::wstring& path, uint32_t longSide) {
  // Outside the workers' budget: the window's thread never waits for them.
  PictureBytes bytes;
  PlanStream(FileToStream(path), bytes);
  OpenFrame f;
  if (!OpenFirstFrame(bytes.stream, bytes.orientation, f)) return nullptr;
  bool whole = bytes.plan == kDecodeWhole && WithinDecodeBudget(f.width, f.height);
  FitResult fit = FitPictureToBox(f.width, f.height, 1, static_cast<int>(longSide), static_cast<int>(longSide));
  if (f.width > longSide || f.height > longSide) {
    // An embedded thumbnail is the cheapest small decode when the codec has one.
    ComPtr<IWICBitmapSource> thumb;
    UINT tw = 0, th = 0;
    if (SUCCEEDED(f.frame->GetThumbnail(thumb.out())) && thumb && SUCCEEDED(thumb->GetSize(&tw, &th)) && tw > 0 &&
        th > 0) {
      ComPtr<IWICFormatConverter> converter;
      UINT bytes = 0;
      if (SUCCEEDED(SharedWicFactory()->CreateFormatConverter(converter.out())) && converter &&
          SUCCEEDED(converter->Initialize(thumb.p, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr,
                                          0.0, WICBitmapPaletteTypeCustom)) &&
          PixelBufferSize(tw, th, bytes)) {
        std::unique_ptr<BYTE[]> pixels(new (std::nothrow) BYTE[bytes]);
        if (pixels && SUCCEEDED(converter->CopyPixels(nullptr, tw * 4, bytes, pixels.get()))) {
          if (Bitmap* out = BitmapFromPixels(pixels.get(), tw, th, tw, th)) return out;
        }
      }
    }
  }
  Bitmap* out = DecodeScaledByCodec(f, fit);
  return out || !whole ? out : DecodeConverted(f, fit);
}
