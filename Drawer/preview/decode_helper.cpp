#include "Drawer/preview/decode_helper.h"

#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "Drawer/core/test_hooks.h"
#include "Drawer/preview/decode_protocol.h"
#include "Drawer/preview/image_decode.h"

namespace {

bool ReadExact(HANDLE pipe, void* buffer, size_t count) {
  auto* p = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    DWORD got = 0;
    DWORD ask = count > (1u << 20) ? (1u << 20) : static_cast<DWORD>(count);
    if (!ReadFile(pipe, p, ask, &got, nullptr) || got == 0) return false;
    p += got;
    count -= got;
  }
  return true;
}

bool WriteExact(HANDLE pipe, const void* buffer, size_t count) {
  auto* p = static_cast<const unsigned char*>(buffer);
  while (count > 0) {
    DWORD put = 0;
    DWORD ask = count > (1u << 20) ? (1u << 20) : static_cast<DWORD>(count);
    if (!WriteFile(pipe, p, ask, &put, nullptr) || put == 0) return false;
    p += put;
    count -= put;
  }
  return true;
}

// The process's processor time so far (every thread's, user and kernel), in milliseconds.
uint64_t ProcessorMs() {
  FILETIME made, ended, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &made, &ended, &kernel, &user)) return 0;
  auto ticks = [](const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return (ticks(kernel) + ticks(user)) / 10000;
}

// The processor time when the request in hand began; 0 between requests.
std::atomic<uint64_t> RequestStartMs{0};

// Ends the process once its commit passes the bound, where the job's limit is not enforced, or
// once the request in hand has used kDecodeHelperCpuMs of the processor.
DWORD WINAPI Watch(void*) {
  for (unsigned round = 0;; ++round) {
    PROCESS_MEMORY_COUNTERS_EX c = {};
    c.cb = sizeof c;
    if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&c), sizeof c)) {
      SIZE_T used = c.PrivateUsage > c.PagefileUsage ? c.PrivateUsage : c.PagefileUsage;
      if (used > kDecodeHelperCommitBound) TerminateProcess(GetCurrentProcess(), kHelperExitMemory);
    }
    uint64_t began = RequestStartMs.load();
    if (round % 16 == 0 && began != 0 && ProcessorMs() > began + kDecodeHelperCpuMs) {
      TerminateProcess(GetCurrentProcess(), kHelperExitTime);
    }
    Sleep(2);
  }
}

bool SendReply(HANDLE pipe, DecodeReplyHeader reply, Gdiplus::Bitmap* bitmap) {
  Gdiplus::BitmapData data = {};
  bool locked = false;
  if (bitmap) {
    Gdiplus::Rect all(0, 0, static_cast<INT>(bitmap->GetWidth()), static_cast<INT>(bitmap->GetHeight()));
    locked = bitmap->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) == Gdiplus::Ok;
  }
  if (locked) {
    reply.status = kDecodeReplyPicture;
    reply.width = data.Width;
    reply.height = data.Height;
    reply.stride = data.Width * 4;
  } else if (reply.status == kDecodeReplyPicture) {
    reply.status = kDecodeReplyNone;
  }
  if (reply.status != kDecodeReplyPicture) reply.fullWidth = reply.fullHeight = reply.width = reply.height = reply.stride = 0;
  unsigned char head[kDecodeHeaderBytes];
  WriteDecodeReply(reply, head);
  bool ok = WriteExact(pipe, head, sizeof head);
  if (locked) {
    const auto* row = static_cast<const unsigned char*>(data.Scan0);
    if (data.Stride == static_cast<INT>(reply.stride)) {
      ok = ok && WriteExact(pipe, row, static_cast<size_t>(reply.stride) * reply.height);
    } else {
      for (UINT y = 0; ok && y < reply.height; ++y) ok = WriteExact(pipe, row + static_cast<ptrdiff_t>(y) * data.Stride, reply.stride);
    }
    bitmap->UnlockBits(&data);
  }
  return ok;
}

// One request's decode: the picture (or null) and the reply's status and sizes.
Gdiplus::Bitmap* Decode(const DecodeRequestHeader& request, const unsigned char* payload, DecodeReplyHeader& reply) {
  reply.status = kDecodeReplyNone;
  int boxW = static_cast<int>(request.boxWidth), boxH = static_cast<int>(request.boxHeight);
  if (request.kind == kDecodeBytesForBox) {
    uint32_t w = 0, h = 0;
    bool tooLarge = false;
    Gdiplus::Bitmap* out = DecodePictureBytesForBox(payload, request.payloadBytes, boxW, boxH, w, h, &tooLarge);
    if (tooLarge) reply.status = kDecodeReplyTooLarge;
    return out;
  }
  std::wstring path(reinterpret_cast<const wchar_t*>(payload), request.payloadBytes / 2);
  if (path.empty() || path.find(L'\0') != std::wstring::npos) return nullptr;
  if (request.kind == kDecodeFileSmall) return DecodeSmallPicture(path, request.boxWidth);
  bool unreadable = false, tooLarge = false;
  Gdiplus::Bitmap* out = DecodePictureForBox(path, boxW, boxH, reply.fullWidth, reply.fullHeight, &unreadable, &tooLarge);
  if (!out) reply.status = unreadable ? kDecodeReplyUnreadable : tooLarge ? kDecodeReplyTooLarge : kDecodeReplyNone;
  return out;
}

}  // namespace

bool IsDecodeHelperCommandLine(const wchar_t* commandLine) {
  if (!commandLine) return false;
  int count = 0;
  wchar_t** args = CommandLineToArgvW(commandLine, &count);
  bool helper = args && count == 2 && lstrcmpW(args[1], kDecodeHelperSwitch) == 0;
  if (args) LocalFree(args);
  return helper;
}

int RunDecodeHelper() {
  HANDLE pipe = GetStdHandle(STD_INPUT_HANDLE);
  if (!pipe || pipe == INVALID_HANDLE_VALUE || GetFileType(pipe) != FILE_TYPE_PIPE) return 2;
  // The only pipe it takes requests from is the one its parent made and handed down.
  ULONG server = 0;
  if (!GetNamedPipeServerProcessId(pipe, &server) || server == GetCurrentProcessId()) return 2;
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  if (HANDLE watch = CreateThread(nullptr, 0, Watch, nullptr, 0, nullptr)) {
    SetThreadPriority(watch, THREAD_PRIORITY_TIME_CRITICAL);
    CloseHandle(watch);
  }
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return 2;
  PauseHelperStart();
  unsigned char ready[kDecodeReadyBytes];
  WriteDecodeReady(ready);
  if (!WriteExact(pipe, ready, sizeof ready)) ExitProcess(0);
  for (;;) {
    unsigned char head[kDecodeHeaderBytes];
    DecodeRequestHeader request;
    if (!ReadExact(pipe, head, sizeof head)) break;
    if (!ReadDecodeRequest(head, sizeof head, request)) break;
    std::unique_ptr<unsigned char[]> payload(new (std::nothrow) unsigned char[request.payloadBytes]);
    if (!payload || !ReadExact(pipe, payload.get(), request.payloadBytes)) break;
    RequestStartMs.store(ProcessorMs() + 1);  // never 0
    PauseHelperDecode();
    DecodeReplyHeader reply;
    std::unique_ptr<Gdiplus::Bitmap> picture(Decode(request, payload.get(), reply));
    payload.reset();
    bool sent = SendReply(pipe, reply, picture.get());
    RequestStartMs.store(0);
    if (!sent) break;
  }
  // The process ends here: the codecs' own threads and GDI+ go with it.
  ExitProcess(0);
}
