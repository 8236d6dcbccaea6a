/*
 * Has pictures decoded in a separate helper process and brings the pixels back over a named pipe
 * as GDI+ bitmaps, so a crash, a hang or runaway memory costs the helper and not the drawer. Each
 * request goes through Ask, which holds HelperLock for the whole exchange: start a helper if there
 * is none, await its ready bytes, send header and payload, read reply and pixels. A failed
 * exchange ends the helper instead of reusing it. HelperPictureForBox notes files that ended a
 * helper and later refuses them. EndDecodeHelper is final, because Closing is never set back.
 */
#include "Drawer/preview/decode_client.h"

#include <windows.h>
#include <bcrypt.h>
#include <psapi.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "Drawer/core/access_time.h"
#include "Drawer/core/drawer_log.h"
#include "Drawer/preview/decode_helper.h"
#include "Drawer/preview/decode_protocol.h"
#include "Drawer/preview/image_header.h"
#include "Drawer/search/work_stop.h"

namespace {

struct HelperProcess {
  HANDLE process = nullptr;
  HANDLE job = nullptr;
  HANDLE pipe = nullptr;  // the server end, overlapped
  HANDLE event = nullptr;
  bool ready = false;  // it said so
};

// One request at a time goes to the one helper.
std::mutex HelperLock;
HelperProcess Helper;  // under HelperLock
// Requests queued for HelperLock. PipeIo reads it to tell whether giving up on an outdated decode
// would let another one start sooner.
std::atomic<int> Waiters{0};
std::atomic<bool> Closing{false};
std::atomic<uint64_t> PeakWorkingSet{0};
std::atomic<uint32_t> HelperPid{0};
std::atomic<ULONGLONG> LastUse{0};
std::mutex EndedLock;
EndedPictureFiles Ended;  // under EndedLock
std::once_flag IdleTimerOnce;
HANDLE IdleTimer = nullptr;

void NotePeak() {
  if (!Helper.process) return;
  PROCESS_MEMORY_COUNTERS c = {};
  c.cb = sizeof c;
  if (!GetProcessMemoryInfo(Helper.process, &c, sizeof c)) return;
  uint64_t peak = c.PeakWorkingSetSize, seen = PeakWorkingSet.load();
  // A failed exchange reloads `seen`, so the loop ends once the stored value is at least `peak`:
  // 80 stored and 100 measured gives 100, while 60 measured changes nothing.
  while (peak > seen && !PeakWorkingSet.compare_exchange_weak(seen, peak)) {
  }
}

// Ends the helper (under HelperLock); its handles are closed, so the next need starts a fresh one.
void EndHelperLocked() {
  if (Helper.process) {
    NotePeak();
    TerminateProcess(Helper.process, 1);
    // Termination is asynchronous, so the process gets up to two seconds to be gone before its
    // handles are closed.
    WaitForSingleObject(Helper.process, 2000);
    CloseHandle(Helper.process);
  }
  if (Helper.pipe) CloseHandle(Helper.pipe);
  if (Helper.event) CloseHandle(Helper.event);
  if (Helper.job) CloseHandle(Helper.job);  // kills whatever the job still holds
  Helper = HelperProcess();
  HelperPid.store(0);
}

// Runs on a timer-queue thread. A held lock means the helper is in use, so the tick passes instead
// of blocking behind it, and the next one, a second later, looks again.
void CALLBACK IdleTick(void*, BOOLEAN) {
  std::unique_lock<std::mutex> lock(HelperLock, std::try_to_lock);
  if (lock.owns_lock() && Helper.process && GetTickCount64() - LastUse.load() >= kDecodeHelperIdleMs) EndHelperLocked();
}

// Caskel.exe beside the running program (the running program itself when it is the drawer), else
// in the folder above it (a build's tools and benchmarks).
std::wstring HelperProgram() {
  std::vector<wchar_t> buffer(32768);
  DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (n == 0 || n >= buffer.size()) return {};
  std::wstring folder(buffer.data(), n);
  for (int up = 0; up < 2; ++up) {
    size_t slash = folder.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {};
    folder.resize(slash);
    std::wstring program = folder + L"\\Caskel.exe";
    DWORD attributes = GetFileAttributesW(program.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return program;
  }
  return {};
}

// A pipe name nobody can guess: the drawer's id and 128 random bits.
bool RandomPipeName(std::wstring& name) {
  unsigned char bits[16];
  if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bits, sizeof bits, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) return false;
  // The longest name fits: 23 characters of prefix, up to 10 digits of process id, a dash, 32 hex
  // digits and the terminator make 67.
  wchar_t text[80];
  int at = wsprintfW(text, L"\\\\.\\pipe\\caskel-decode-%lu-", GetCurrentProcessId());
  for (unsigned char b : bits) at += wsprintfW(text + at, L"%02x", b);
  name = text;
  return true;
}

bool StartHelperLocked() {
  std::wstring program = HelperProgram(), name;
  if (program.empty() || !RandomPipeName(name)) return false;
  // One instance, taken by the drawer's own client end before the helper exists: no other process
  // can ever connect to it.
  HANDLE server = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                   PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                                   1u << 20, 1u << 20, 0, nullptr);
  if (server == INVALID_HANDLE_VALUE) return false;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE client = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, &inherit, OPEN_EXISTING,
                              SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
  ULONG clientPid = 0;
  if (client == INVALID_HANDLE_VALUE || !GetNamedPipeClientProcessId(server, &clientPid) ||
      clientPid != GetCurrentProcessId()) {
    if (client != INVALID_HANDLE_VALUE) CloseHandle(client);
    CloseHandle(server);
    return false;
  }
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    // Kill on close ties the helper's life to the job handle, so it ends with the drawer even when
    // EndHelperLocked never runs. The memory limit makes a picture that needs too much fail inside
    // the helper.
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_PROCESS_MEMORY |
                                              JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    limits.ProcessMemoryLimit = static_cast<SIZE_T>(kDecodeHelperCommitBound);
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }
  std::wstring command = L"\"" + program + L"\" " + kDecodeHelperSwitch;
  STARTUPINFOEXW start = {};
  start.StartupInfo.cb = sizeof start;
  start.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  start.StartupInfo.hStdInput = client;
  start.StartupInfo.hStdOutput = client;
  // Only the client end is handed down, where the platform can say so.
  SIZE_T listBytes = 0;
  // Called with no list, this fails by design and only reports the bytes a one-entry list needs.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &listBytes);
  std::vector<unsigned char> list(listBytes ? listBytes : 1);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
  // Suspended, so that no code of the helper runs before it has been put in the job.
  DWORD flags = CREATE_SUSPENDED | CREATE_NO_WINDOW;
  if (listBytes && InitializeProcThreadAttributeList(attributes, 1, 0, &listBytes)) {
    if (UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &client, sizeof client, nullptr,
                                  nullptr)) {
      start.lpAttributeList = attributes;
      start.StartupInfo.cb = sizeof start;
      flags |= EXTENDED_STARTUPINFO_PRESENT;
    }
  }
  PROCESS_INFORMATION info = {};
  std::vector<wchar_t> line(command.begin(), command.end());
  line.push_back(0);
  BOOL made = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                             &start.StartupInfo, &info);
  // Where the start with the handle list fails, a second try goes without it, and the structure
  // size must shrink to match the dropped flag.
  if (!made && (flags & EXTENDED_STARTUPINFO_PRESENT)) {
    start.StartupInfo.cb = sizeof start.StartupInfo;
    made = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED | CREATE_NO_WINDOW,
                          nullptr, nullptr, &start.StartupInfo, &info);
  }
  if (start.lpAttributeList) DeleteProcThreadAttributeList(attributes);
  // The helper has its own copy by now. Keeping this one open would hold the pipe's client end
  // alive after the helper is gone, and reads would not see it break.
  CloseHandle(client);
  if (!made) {
    AppendLogLine(L"picture helper did not start err=" + std::to_wstring(GetLastError()));
    if (job) CloseHandle(job);
    CloseHandle(server);
    return false;
  }
  if (job && !AssignProcessToJobObject(job, info.hProcess)) {
    CloseHandle(job);
    job = nullptr;
  }
  ResumeThread(info.hThread);
  CloseHandle(info.hThread);
  Helper.process = info.hProcess;
  Helper.job = job;
  Helper.pipe = server;
  Helper.event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HelperPid.store(info.dwProcessId);
  if (!Helper.event) {
    EndHelperLocked();
    return false;
  }
  // One timer serves every helper that follows, ticking each second from the first successful
  // start on.
  std::call_once(IdleTimerOnce, [] { CreateTimerQueueTimer(&IdleTimer, nullptr, IdleTick, nullptr, 1000, 1000, 0); });
  return true;
}

enum IoEnd { kIoDone, kIoDied, kIoTimedOut, kIoGaveUp, kIoFailed };

// One overlapped read or write of exactly `count` bytes, waited for until the deadline; a wait
// nobody needs any more (the peek moved on and another decode waits) is given up.
IoEnd PipeIo(bool write, void* buffer, size_t count, ULONGLONG deadline) {
  auto* p = static_cast<unsigned char*>(buffer);
  // Moves the bytes in pieces of at most 1 MB, and a pipe may hand over fewer than asked: 2.5 MB
  // takes at least three rounds. HelperLock must be held, as all rounds use the helper's single
  // event.
  while (count > 0) {
    OVERLAPPED ov = {};
    ov.hEvent = Helper.event;
    ResetEvent(Helper.event);
    DWORD ask = count > (1u << 20) ? (1u << 20) : static_cast<DWORD>(count), moved = 0;
    BOOL done = write ? WriteFile(Helper.pipe, p, ask, nullptr, &ov) : ReadFile(Helper.pipe, p, ask, nullptr, &ov);
    if (!done && GetLastError() != ERROR_IO_PENDING) return kIoFailed;
    IoEnd end = kIoDone;
    for (;;) {
      // The lowest signalled index wins, so an operation that finished just as the helper exited
      // still counts as done.
      HANDLE waits[2] = {Helper.event, Helper.process};
      DWORD woke = WaitForMultipleObjects(2, waits, FALSE, 25);
      if (woke == WAIT_OBJECT_0) break;
      if (woke == WAIT_OBJECT_0 + 1) {
        end = kIoDied;
        break;
      }
      NotePeak();
      // Giving up kills the helper, so an outdated decode is left to finish while no other request
      // waits for the lock; closing makes no such allowance.
      if (Closing.load() || (WorkStopped() && Waiters.load() > 0)) {
        end = kIoGaveUp;
        break;
      }
      if (GetTickCount64() >= deadline) {
        end = kIoTimedOut;
        break;
      }
    }
    if (end != kIoDone) {
      // The buffer is the caller's: the operation is over before it returns.
      if (end != kIoDied) TerminateProcess(Helper.process, 1);
      CancelIoEx(Helper.pipe, &ov);
      // The OVERLAPPED lives in this stack frame, so this blocking call must see the cancelled
      // operation finish before the return.
      GetOverlappedResult(Helper.pipe, &ov, &moved, TRUE);
      return end;
    }
    // A finished operation that moved nothing brings the loop no nearer its end, so it counts as a
    // failure.
    if (!GetOverlappedResult(Helper.pipe, &ov, &moved, FALSE) || moved == 0) return kIoFailed;
    p += moved;
    count -= moved;
  }
  return kIoDone;
}

// What a request came to.
struct Answer {
  DecodeReplyHeader reply;
  Gdiplus::Bitmap* bitmap = nullptr;
  bool ended = false;  // the helper ended on it (memory, time, crash)
};

Gdiplus::Bitmap* ReadPixels(const DecodeReplyHeader& reply, ULONGLONG deadline, IoEnd& end) {
  // Starts as a failure: if no bitmap can be made or locked, the pixels stay unread in the pipe
  // and would be taken for the next reply, so Ask has to end the helper.
  end = kIoFailed;
  std::unique_ptr<Gdiplus::Bitmap> out(
      new Gdiplus::Bitmap(static_cast<INT>(reply.width), static_cast<INT>(reply.height), PixelFormat32bppARGB));
  if (!out || out->GetLastStatus() != Gdiplus::Ok) return nullptr;
  Gdiplus::Rect all(0, 0, static_cast<INT>(reply.width), static_cast<INT>(reply.height));
  Gdiplus::BitmapData data = {};
  if (out->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return nullptr;
  auto* row = static_cast<unsigned char*>(data.Scan0);
  // Equal strides let the pixels land in one call; otherwise each row is read to its own place,
  // and the first row that fails stops the loop.
  if (data.Stride == static_cast<INT>(reply.stride)) {
    end = PipeIo(false, row, DecodeReplyPixelBytes(reply), deadline);
  } else {
    end = kIoDone;
    for (UINT y = 0; end == kIoDone && y < reply.height; ++y) {
      end = PipeIo(false, row + static_cast<ptrdiff_t>(y) * data.Stride, reply.stride, deadline);
    }
  }
  out->UnlockBits(&data);
  return end == kIoDone ? out.release() : nullptr;
}

// Sends one request and takes its answer; `what` names it in the log line of a helper that ended.
Answer Ask(const DecodeRequestHeader& request, const void* payload, const std::wstring& what) {
  Answer answer;
  if (Closing.load()) return answer;
  Waiters.fetch_add(1);
  std::unique_lock<std::mutex> lock(HelperLock);
  Waiters.fetch_sub(1);
  // Checked again, since closing or a newer peek may have come while this thread waited for the
  // lock.
  if (Closing.load() || WorkStopped()) return answer;
  // A helper that died between requests is replaced here, so this picture is not blamed for it.
  if (Helper.process && WaitForSingleObject(Helper.process, 0) == WAIT_OBJECT_0) EndHelperLocked();
  if (!Helper.process && !StartHelperLocked()) return answer;
  LastUse.store(GetTickCount64());
  IoEnd end = kIoDone;
  if (!Helper.ready) {
    unsigned char ready[kDecodeReadyBytes];
    end = PipeIo(false, ready, sizeof ready, GetTickCount64() + kDecodeHelperStartMs);
    if (end == kIoDone && !ReadDecodeReady(ready, sizeof ready)) end = kIoFailed;
    if (end != kIoDone && end != kIoGaveUp) {
      // Not the picture's doing: nothing is remembered against it.
      EndHelperLocked();
      AppendLogLine(std::wstring(L"picture helper did not start: ") +
                    (end == kIoTimedOut ? L"time" : end == kIoDied ? L"ended" : L"protocol"));
      return answer;
    }
    Helper.ready = end == kIoDone;
  }
  // One deadline covers request, reply and pixels together, so a slow trickle cannot stretch the
  // total.
  const ULONGLONG deadline = GetTickCount64() + kDecodeHelperTimeoutMs;
  unsigned char head[kDecodeHeaderBytes];
  WriteDecodeRequest(request, head);
  if (end == kIoDone) end = PipeIo(true, head, sizeof head, deadline);
  if (end == kIoDone) end = PipeIo(true, const_cast<void*>(payload), request.payloadBytes, deadline);
  if (end == kIoDone) end = PipeIo(false, head, sizeof head, deadline);
  if (end == kIoDone) {
    if (!ReadDecodeReply(head, sizeof head, request, answer.reply)) {
      end = kIoFailed;  // not the drawer's protocol: the helper is not trusted further
    } else if (answer.reply.status == kDecodeReplyPicture) {
      answer.bitmap = ReadPixels(answer.reply, deadline, end);
    }
  }
  LastUse.store(GetTickCount64());
  if (end == kIoDone) return answer;
  // A helper that died, took too long or broke the protocol is ended; the next need starts another.
  // A broken pipe is the helper's end when its process is gone (or goes at once).
  if (end == kIoFailed && WaitForSingleObject(Helper.process, 1000) == WAIT_OBJECT_0) end = kIoDied;
  DWORD code = 0;
  // The exit code has to be fetched before EndHelperLocked closes the process handle.
  if (end == kIoDied && !GetExitCodeProcess(Helper.process, &code)) code = 0;
  EndHelperLocked();
  // A reply may have arrived before the pixels failed; clearing it keeps its status and sizes from
  // the caller.
  answer.reply = DecodeReplyHeader();
  // Being superseded is not the picture's fault, so `ended` stays false and the file can be asked
  // for again.
  if (end == kIoGaveUp) {
    AppendLogLine(L"picture helper ended: superseded");
    return answer;
  }
  answer.ended = true;
  const wchar_t* why = end == kIoTimedOut ? HelperEndWord(kHelperEndTime)
                       : end == kIoDied   ? HelperEndWord(ClassifyHelperEnd(code, false))
                                          : L"protocol";
  AppendLogLine(std::wstring(L"picture helper ended: ") + why + L" [" + what + L"]");
  return answer;
}

// The file's first bytes, where they tell exactly: a picture they refuse (a size past the limits or
// the file, chunks or scans past their bounds) or show too large never goes to the helper.
enum HeadVerdict { kHeadAskHelper, kHeadRefused, kHeadTooLarge };
HeadVerdict JudgeFileHead(const std::wstring& path) {
  HANDLE file = OpenForReadKeepAccessTime(path);
  if (file == INVALID_HANDLE_VALUE) return kHeadAskHelper;
  std::unique_ptr<unsigned char[]> head(new (std::nothrow) unsigned char[kImageHeaderBytes]);
  DWORD got = 0;
  LARGE_INTEGER size = {};
  bool read = head && ReadFile(file, head.get(), static_cast<DWORD>(kImageHeaderBytes), &got, nullptr) &&
              GetFileSizeEx(file, &size);
  CloseHandle(file);
  if (!read) return kHeadAskHelper;
  ImageHeaderInfo info;
  // `got` is less than kImageHeaderBytes for a small file. A header that cannot be read goes on to
  // the helper, unless its parts run past their bounds.
  if (!ReadImageHeader(head.get(), got, info)) return info.pastBounds ? kHeadRefused : kHeadAskHelper;
  if (info.largestSide > kPictureSideLimit || info.largestPixels > kPicturePixelLimit ||
      static_cast<uint64_t>(size.QuadPart) < info.leastFileBytes) {
    return kHeadRefused;
  }
  return PlanForHeader(info) == kDecodeTooLarge ? kHeadTooLarge : kHeadAskHelper;
}

}  // namespace

Gdiplus::Bitmap* HelperPictureForBox(const std::wstring& path, uint64_t fileSize, uint64_t writeTime, int boxWidth,
                                     int boxHeight, uint32_t& width, uint32_t& height, HelperDecodeOutcome& outcome) {
  width = height = 0;
  outcome = HelperDecodeOutcome();
  {
    // EndedLock is separate from HelperLock, so this check does not wait for a decode in progress.
    std::lock_guard<std::mutex> hold(EndedLock);
    outcome.ended = Ended.Holds(path, fileSize, writeTime);
  }
  if (outcome.ended || path.empty() || path.size() > 32767 || boxWidth <= 0 || boxHeight <= 0) return nullptr;
  HeadVerdict verdict = JudgeFileHead(path);
  if (verdict != kHeadAskHelper) {
    outcome.tooLarge = verdict == kHeadTooLarge;
    return nullptr;
  }
  DecodeRequestHeader request;
  request.kind = kDecodeFileForBox;
  request.boxWidth = static_cast<uint32_t>(boxWidth);
  request.boxHeight = static_cast<uint32_t>(boxHeight);
  // The path goes out as UTF-16 code units without a terminator: 100 characters are 200 bytes.
  request.payloadBytes = static_cast<uint32_t>(path.size() * sizeof(wchar_t));
  Answer answer = Ask(request, path.data(), path);
  if (answer.ended) {
    std::lock_guard<std::mutex> hold(EndedLock);
    Ended.Remember(path, fileSize, writeTime);
  }
  outcome.ended = answer.ended;
  outcome.unreadable = answer.reply.status == kDecodeReplyUnreadable;
  outcome.tooLarge = answer.reply.status == kDecodeReplyTooLarge;
  if (answer.bitmap) {
    width = answer.reply.fullWidth;
    height = answer.reply.fullHeight;
  }
  return answer.bitmap;
}

Gdiplus::Bitmap* HelperPictureBytesForBox(const void* data, size_t size, int boxWidth, int boxHeight, uint32_t& width,
                                          uint32_t& height) {
  width = height = 0;
  if (!data || size == 0 || size > kDecodePayloadMax || boxWidth <= 0 || boxHeight <= 0) return nullptr;
  DecodeRequestHeader request;
  request.kind = kDecodeBytesForBox;
  request.boxWidth = static_cast<uint32_t>(boxWidth);
  request.boxHeight = static_cast<uint32_t>(boxHeight);
  request.payloadBytes = static_cast<uint32_t>(size);
  Answer answer = Ask(request, data, L"embedded picture");
  if (answer.bitmap) {
    // This reports the size of the returned bitmap, where HelperPictureForBox reports the reply's
    // fullWidth and fullHeight.
    width = answer.reply.width;
    height = answer.reply.height;
  }
  return answer.bitmap;
}

Gdiplus::Bitmap* HelperSmallPicture(const std::wstring& path, uint32_t longSide) {
  if (path.empty() || path.size() > 32767 || longSide == 0) return nullptr;
  DecodeRequestHeader request;
  request.kind = kDecodeFileSmall;
  // Box width and height both carry longSide. Of the answer only the bitmap is passed on, so
  // refusal, failure and giving up all look like null.
  request.boxWidth = request.boxHeight = longSide;
  request.payloadBytes = static_cast<uint32_t>(path.size() * sizeof(wchar_t));
  return Ask(request, path.data(), path).bitmap;
}

// Closing comes first: it makes a running request give up at its next 25 ms check and release the
// lock. Deleting the timer waits for a tick in progress, and only then is the helper ended. A
// request still queued for the lock finds Closing set and starts nothing.
void EndDecodeHelper() {
  Closing.store(true);
  if (IdleTimer) DeleteTimerQueueTimer(nullptr, IdleTimer, INVALID_HANDLE_VALUE);
  IdleTimer = nullptr;
  std::lock_guard<std::mutex> lock(HelperLock);
  EndHelperLocked();
}

uint64_t DecodeHelperPeakWorkingSet() { return PeakWorkingSet.load(); }

uint32_t DecodeHelperProcessId() { return HelperPid.load(); }
