/*
 * Starts programs, waits for them and looks at their windows and files on behalf of the tests.
 * Waits for a changing state poll through WaitUntil, while waits for one process to end use its
 * handle. A Process with a null handle means the start failed; any other handle belongs to whoever
 * receives it and must be closed there. StartsTogetherBesideAHolder joins the pieces: it holds a
 * mutex from a second process, starts several copies at once and checks that one process with one
 * window remains.
 */
#include "tests/support/win_process.h"

#include "common/process_image.h"

namespace testsupport {

std::wstring BinFolder() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring s(path, n);
  return s.substr(0, s.find_last_of(L'\\'));
}

Process Start(const std::wstring& exe, const std::wstring& args) {
  // The path is quoted so that spaces in it don't split the first argument. CreateProcessW may
  // write to the command line, hence a local, mutable string.
  std::wstring line = L"\"" + exe + L"\"" + (args.empty() ? L"" : L" " + args);
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  Process p;
  if (CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    CloseHandle(pi.hThread);
    p.handle = pi.hProcess;
    p.pid = pi.dwProcessId;
  }
  return p;
}

DWORD RunToExit(const std::wstring& exe, const std::wstring& args, DWORD ms) {
  Process p = Start(exe, args);
  if (!p.handle) return 0xFFFFFFFF;
  // This value also stands for a timeout, after which the process is ended rather than left
  // running into later tests.
  DWORD code = 0xFFFFFFFF;
  if (WaitForSingleObject(p.handle, ms) == WAIT_OBJECT_0) {
    GetExitCodeProcess(p.handle, &code);
  } else {
    TerminateProcess(p.handle, 1);
  }
  CloseHandle(p.handle);
  return code;
}

namespace {
// Whether another process holds the named mutex now.
bool HeldByAnother(const std::wstring& name) {
  HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
  if (!mutex) return false;
  DWORD wait = WaitForSingleObject(mutex, 0);
  // A successful wait made this thread the owner; without the release the holder being started
  // could not take the mutex.
  if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) ReleaseMutex(mutex);  // nobody held it yet
  CloseHandle(mutex);
  // Only a timeout proves another owner. A mutex that doesn't exist yet gave false above, so the
  // caller keeps polling.
  return wait == WAIT_TIMEOUT;
}
}  // namespace

// Returns once each of the space-separated names is held, so a test can start its program right
// away. If that takes too long the holder is ended and an empty Process comes back.
Process StartMutexHolder(const std::wstring& names) {
  Process holder = Start(BinFolder() + L"\\mutex_holder.exe", names);
  if (!holder.handle) return holder;
  bool held = WaitUntil(
      [&] {
        for (size_t start = 0; start < names.size();) {
          size_t end = names.find(L' ', start);
          if (end == std::wstring::npos) end = names.size();
          // Empty names from doubled spaces are skipped, as mutex_holder does. For "A B" the
          // pieces are 0 to 1 and 2 to 3, then start becomes 4 and the loop ends.
          if (end > start && !HeldByAnother(names.substr(start, end - start))) return false;
          start = end + 1;
        }
        return true;
      },
      20000);
  if (!held) {
    TerminateProcess(holder.handle, 0);
    CloseHandle(holder.handle);
    holder = Process();
  }
  return holder;
}

// An empty result means success; otherwise the text names the round and what went wrong.
std::string StartsTogetherBesideAHolder(const std::wstring& exe, const std::wstring& mutexName,
                                        const wchar_t* windowClass) {
  Process holder = StartMutexHolder(mutexName);
  if (!holder.handle) return "no holder";
  std::string fault;
  for (int starts : {2, 5}) {
    std::vector<Process> left = StartAtOnce(exe, starts, 90000);
    std::string round = std::to_string(starts) + " starts: ";
    if (left.size() != 1) {
      fault = round + std::to_string(left.size()) + " left running";
    } else if (!WaitUntil([&] { return !WindowsOfClass(windowClass, left[0].pid).empty(); }, 20000)) {
      fault = round + "no window";
    } else if (WindowsOfClass(windowClass).size() != 1) {
      fault = round + std::to_string(WindowsOfClass(windowClass).size()) + " windows";
    }
    // Clean-up runs after a failed round too, and before the next one, whose window count would
    // otherwise include these windows.
    CloseAll(windowClass);
    for (const Process& p : left) {
      if (WaitForSingleObject(p.handle, 10000) != WAIT_OBJECT_0) TerminateProcess(p.handle, 0);
      CloseHandle(p.handle);
    }
    if (!fault.empty()) break;
  }
  // The holder sleeps forever once it has its mutexes, so it has to be ended by force.
  TerminateProcess(holder.handle, 0);
  WaitForSingleObject(holder.handle, 5000);
  CloseHandle(holder.handle);
  return fault;
}

// The condition is tested at least once, and `ms` is raised to kLeastWaitMs when it is lower.
bool WaitUntil(const std::function<bool()>& done, DWORD ms) {
  if (ms < kLeastWaitMs) ms = kLeastWaitMs;
  DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32
    // ms.
    if (GetTickCount() - start >= ms) return false;
    Sleep(20);
  }
}

// Returns the processes still running once at most one is left or the time is up; the caller
// closes their handles. Starts that failed count as not running.
std::vector<Process> StartAtOnce(const std::wstring& exe, int count, DWORD ms) {
  std::vector<Process> all;
  for (int i = 0; i < count; ++i) all.push_back(Start(exe));
  auto running = [&] {
    std::vector<Process> left;
    for (const Process& p : all) {
      if (p.handle && WaitForSingleObject(p.handle, 0) == WAIT_TIMEOUT) left.push_back(p);
    }
    return left;
  };
  WaitUntil([&] { return running().size() <= 1; }, ms);
  // One fresh snapshot decides both what is returned and what is closed, so no handle is closed
  // and also handed out.
  std::vector<Process> left = running();
  for (const Process& p : all) {
    bool kept = false;
    for (const Process& q : left) kept = kept || q.handle == p.handle;
    if (!kept && p.handle) CloseHandle(p.handle);
  }
  return left;
}

namespace {
struct EnumArgs {
  const wchar_t* className;
  DWORD pid;
  std::vector<HWND>* out;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM param) {
  auto* args = reinterpret_cast<EnumArgs*>(param);
  wchar_t name[128] = {};
  GetClassNameW(window, name, 127);
  if (wcscmp(name, args->className) != 0) return TRUE;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  // A pid of 0 accepts windows of every process.
  if (args->pid == 0 || pid == args->pid) args->out->push_back(window);
  // TRUE keeps EnumWindows going, since all matches are wanted.
  return TRUE;
}
}  // namespace

std::vector<HWND> WindowsOfClass(const wchar_t* className, DWORD pid) {
  std::vector<HWND> out;
  EnumArgs args{className, pid, &out};
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&args));
  return out;
}

std::wstring ImageOfWindow(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return ProcessImagePath(pid);
}

HWND WaitForVisibleWindow(const wchar_t* className, DWORD pid, DWORD ms) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        for (HWND w : WindowsOfClass(className, pid)) {
          // With several visible matches the last one enumerated wins; after a timeout the result
          // stays null.
          if (IsWindowVisible(w)) found = w;
        }
        return found != nullptr;
      },
      ms);
  return found;
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
}

std::wstring KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR raw = nullptr;
  SHGetKnownFolderPath(id, 0, nullptr, &raw);
  std::wstring path = raw ? raw : L"";
  CoTaskMemFree(raw);
  return path;
}

std::string ReadBytes(const std::wstring& path) {
  // Full sharing lets a file be read while another program has it open for writing or deletion.
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  // A file that can't be opened looks the same as an empty one.
  if (f == INVALID_HANDLE_VALUE) return std::string();
  std::string bytes;
  char buffer[65536];
  DWORD read = 0;
  while (ReadFile(f, buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.append(buffer, read);
  CloseHandle(f);
  return bytes;
}

std::wstring ReadUtf16File(const std::wstring& path) {
  std::string bytes = ReadBytes(path);
  // A byte order mark stays in the text, and an odd last byte is dropped: 5 bytes give 2
  // characters.
  return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
}

void CloseAll(const wchar_t* className, DWORD ms) {
  // The close request is posted, so a window that is slow to answer can't block the test here.
  for (HWND w : WindowsOfClass(className)) PostMessageW(w, WM_CLOSE, 0, 0);
  WaitUntil([&] { return WindowsOfClass(className).empty(); }, ms);
}

}  // namespace testsupport
