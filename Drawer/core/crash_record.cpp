#include "Drawer/core/crash_record.h"

#include <windows.h>

#include <cwchar>
#include <exception>
#include <new>

#include "Drawer/core/drawer_log.h"

namespace {

const ULONG kStackGuaranteeBytes = 64 * 1024;
const DWORD kOverflowWriteWaitMs = 10000;

// What the overflowing thread hands the writer: filled before `request` is set.
EXCEPTION_RECORD overflowRecord;
CONTEXT overflowContext;
ULONG_PTR overflowStackLow = 0, overflowStackHigh = 0;
HANDLE request = nullptr, written = nullptr;
volatile LONG overflowSeen = 0;

// Up to 16 return addresses of the overflowing thread, unwound from its context.
unsigned UnwindFrames(CONTEXT context, DWORD64* frames) {
  unsigned n = 0;
  while (n < 16) {
    DWORD64 pc = context.Rip;
    if (pc == 0) break;
    frames[n++] = pc;
    if (context.Rsp < overflowStackLow || context.Rsp + 8 > overflowStackHigh) break;
    DWORD64 base = 0;
    PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(pc, &base, nullptr);
    if (!function) {  // a leaf: the return address is on top
      context.Rip = *reinterpret_cast<const DWORD64*>(context.Rsp);
      context.Rsp += 8;
    } else {
      void* handlerData = nullptr;
      DWORD64 frame = 0;
      RtlVirtualUnwind(UNW_FLAG_NHANDLER, base, pc, function, &context, &handlerData, &frame, nullptr);
    }
  }
  return n;
}

DWORD WINAPI OverflowWriter(LPVOID) {
  WaitForSingleObject(request, INFINITE);
  wchar_t line[128];
  swprintf(line, 128, L"CRASH code=0x%08X addr=%p rva=0x%llX", static_cast<unsigned>(overflowRecord.ExceptionCode),
           overflowRecord.ExceptionAddress, ModuleOffset(overflowRecord.ExceptionAddress));
  AppendLogLine(line);
  DWORD64 frames[16];
  unsigned n = UnwindFrames(overflowContext, frames);
  for (unsigned i = 0; i < n; ++i) {
    swprintf(line, 128, L"  bt%02u rva=0x%llX", i, ModuleOffset(reinterpret_cast<const void*>(frames[i])));
    AppendLogLine(line);
  }
  SetEvent(written);
  return 0;
}

// First chance, on the overflowing thread: little stack is left, so the lines are written on the
// writer's, and the process ends here as the filter would end it.
LONG CALLBACK OnStackOverflow(EXCEPTION_POINTERS* info) {
  if (!info || !info->ExceptionRecord || info->ExceptionRecord->ExceptionCode != EXCEPTION_STACK_OVERFLOW) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  if (InterlockedExchange(&overflowSeen, 1) != 0) {
    Sleep(INFINITE);  // a second overflowing thread waits for the first one's end
  }
  overflowRecord = *info->ExceptionRecord;
  overflowContext = *info->ContextRecord;
  GetCurrentThreadStackLimits(&overflowStackLow, &overflowStackHigh);
  SetEvent(request);
  WaitForSingleObject(written, kOverflowWriteWaitMs);
  TerminateProcess(GetCurrentProcess(), EXCEPTION_STACK_OVERFLOW);
  return EXCEPTION_CONTINUE_SEARCH;
}

// An exception nothing catches (a failed allocation, std::bad_alloc) ends in std::terminate before
// any unwinding: raised from here, CrashLogFilter logs the thrower's stack. A non-throwing allocation
// still just fails, as no new handler is installed.
void OnTerminate() {
  DWORD code = STATUS_FATAL_APP_EXIT;
  if (std::exception_ptr pending = std::current_exception()) {
    try {
      std::rethrow_exception(pending);
    } catch (const std::bad_alloc&) {
      code = STATUS_NO_MEMORY;
    } catch (...) {
    }
  }
  RaiseException(code, EXCEPTION_NONCONTINUABLE, 0, nullptr);
}

}  // namespace

void InstallCrashRecords() {
  SetUnhandledExceptionFilter(CrashLogFilter);
  ULONG guarantee = kStackGuaranteeBytes;
  SetThreadStackGuarantee(&guarantee);
  request = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  written = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE writer = request && written ? CreateThread(nullptr, 64 * 1024, OverflowWriter, nullptr,
                                                   STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr)
                                     : nullptr;
  if (writer) {
    CloseHandle(writer);
    AddVectoredExceptionHandler(1, OnStackOverflow);
  }
  std::set_terminate(OnTerminate);
}
