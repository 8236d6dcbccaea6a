/*
 * Answers the window queries from one global script, so a test decides process, image, cloaking,
 * icons and foreground while the windows themselves are real. InstallScript resets Script and
 * points Query at the functions here; OpenScriptedWindow then creates a window and records it in
 * Script. CloseScriptedWindows has to run before the next InstallScript, because the reset forgets
 * the handles it would destroy.
 */
#include "tests/tabsbar/scripted_windows.h"

ScriptedWindows Script;

namespace {

bool ScriptCloaked(HWND w) { return Script.cloaked.count(w) != 0; }
bool ScriptFrame(HWND w, RECT* r) { return GetWindowRect(w, r) != 0; }
HWND ScriptForeground() { return Script.foreground; }
void ScriptEnum(WNDENUMPROC callback, LPARAM param) {
  // Walks a copy: a callback that opens or closes scripted windows changes zOrder, which would
  // invalidate the loop's iterators.
  std::vector<HWND> copy = Script.zOrder;
  for (HWND w : copy) {
    if (!callback(w, param)) break;
  }
}
DWORD ScriptPid(HWND w) {
  auto it = Script.pid.find(w);
  return it == Script.pid.end() ? 0 : it->second;
}
std::wstring ScriptImage(DWORD pid) {
  ++Script.imageQueries;
  auto it = Script.image.find(pid);
  return it == Script.image.end() ? std::wstring() : it->second;
}
HICON ScriptIcon(const std::wstring&) { return nullptr; }
HICON ScriptAskIcon(HWND w, WPARAM) {
  // The hook runs before the lookup, so an icon it adds or removes already counts in this answer.
  if (Script.whileAskingIcon) Script.whileAskingIcon(w);
  auto it = Script.icons.find(w);
  return it == Script.icons.end() ? nullptr : it->second;
}

}  // namespace

void InstallScript() {
  Script = ScriptedWindows();
  Query = {ScriptCloaked, ScriptFrame, ScriptForeground, ScriptEnum, ScriptPid, ScriptImage, ScriptIcon, ScriptAskIcon};
}

void UninstallScript() { Query = RealWindowQueries(); }

HWND OpenScriptedWindow(const std::wstring& title, DWORD pid, const std::wstring& image) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ScriptedTabWindow";
    RegisterClassW(&wc);
    registered = true;
  }
  HWND w = CreateWindowExW(0, L"ScriptedTabWindow", title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
  ShowWindow(w, SW_SHOWNOACTIVATE);
  Script.zOrder.push_back(w);
  Script.pid[w] = pid;
  // With an empty image the process keeps any path an earlier window gave it; otherwise
  // ScriptImage answers an empty string.
  if (!image.empty()) Script.image[pid] = image;
  return w;
}

void CloseScriptedWindows() {
  for (HWND w : Script.zOrder) DestroyWindow(w);
  Script.zOrder.clear();
}
