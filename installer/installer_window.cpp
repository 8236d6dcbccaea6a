/*
 * Builds the installer's single window from plain Win32 controls and turns its buttons into
 * install, uninstall or close. CreateInstallerWindow registers the class and creates the window;
 * WM_CREATE then adds the controls, and WM_COMMAND leads to OnInstall, ConfirmAndUninstall or
 * DestroyWindow. InstallerPaths must be filled before that, because the folder box copies its text
 * during creation. Destroying the window posts the quit message, and LaunchAfterExit carries a
 * successful install past that point.
 */
#include "installer/installer_window.h"

#include "common/ui_strings.h"
#include "installer/install_steps.h"
#include "installer/installer_paths.h"

namespace {

const wchar_t kClassName[] = L"OrvellaInstallerWnd";
const int kWidth = 520;
const int kHeight = 400;
const int kIconId = 102;

// A fontSize of 0 keeps the control's default font. Otherwise the control goes on using the font
// created here, so that font must not be deleted while the control exists.
HWND AddControl(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, DWORD exStyle, int id, int x,
                int y, int w, int h, int fontSize, int weight) {
  // For a child window the menu parameter carries the control id, hence the cast.
  HWND control = CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (control && fontSize > 0) {
    // A negative height asks for the character height without the internal leading.
    HFONT font = CreateFontW(-fontSize, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, 0, L"Segoe UI");
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  return control;
}

void OnCreate(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  int W = client.right;
  int H = client.bottom;
  int I = GetSystemMetrics(SM_CXICON);
  // Centres the icon on a 60 pixel band that starts at y = 18: a 32 pixel icon gets (60 - 32) / 2
  // + 18 = 32.
  HWND icon = AddControl(window, L"STATIC", L"", SS_ICON, 0, -1, 24, (60 - I) / 2 + 18, I, I, 0, 0);
  SendMessageW(icon, STM_SETICON,
               reinterpret_cast<WPARAM>(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconId))), 0);
  AddControl(window, L"STATIC", L"Kestu", 0, 0, -1, I + 44, 18, W - (I + 44) - 24, 26, 16, FW_SEMIBOLD);
  AddControl(window, L"STATIC", Localize(L"窗口标签化 + 桌面抽屉 · 两个单文件小工具，同一个安装包"), 0, 0, -1, I + 44,
             46, W - (I + 44) - 24, 18, 12, FW_NORMAL);
  AddControl(window, L"STATIC", L"", SS_ETCHEDHORZ, 0, -1, 24, 78, W - 48, 2, 0, 0);
  AddControl(window, L"STATIC", Localize(L"安装位置："), 0, 0, -1, 24, 96, 100, 18, 12, FW_NORMAL);
  AddControl(window, L"EDIT", InstallerPaths.installFolder, ES_READONLY | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE,
             IdInstallFolder, 24, 116, W - 48, 24, 12, FW_NORMAL);
  HWND check = AddControl(window, L"BUTTON", Localize(L"开机自动启动"), BS_AUTOCHECKBOX, 0, IdStartWithWindows, 26, 160,
                          200, 22, 13, FW_NORMAL);
  SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
  AddControl(window, L"STATIC",
             Localize(L"本次安装：Lumvex（窗口标签化）· Caskel（桌面抽屉）\n两者独立常驻，卸载时一并清理；抽屉配置会保留。\n"
                      L"继续使用即表示同意许可协议与隐私说明（见官网）。"),
             0, 0, -1, 26, 192, W - 52, 56, 12, FW_NORMAL);
  // The buttons are laid out from the right edge with 10 pixel gaps: the uninstall button ends at
  // W - 208 + 88 = W - 120, and the install button at W - 404 + 186 = W - 218. Changing one width
  // means moving its neighbours.
  AddControl(window, L"BUTTON", Localize(L"取消"), 0, 0, IdCancel, W - 110, H - 54, 88, 32, 13, FW_NORMAL);
  AddControl(window, L"BUTTON", Localize(L"卸载"), 0, 0, IdUninstall, W - 208, H - 54, 88, 32, 13, FW_NORMAL);
  AddControl(window, L"BUTTON", Localize(L"安装 / 更新"), BS_DEFPUSHBUTTON, 0, IdInstall, W - 404, H - 54, 186, 32, 13,
             FW_SEMIBOLD);
}

void OnInstall(HWND window) {
  bool startWithWindows = SendDlgItemMessageW(window, IdStartWithWindows, BM_GETCHECK, 0, 0) == BST_CHECKED;
  HWND button = GetDlgItem(window, IdInstall);
  // Disabled while InstallAll runs and enabled again only after a failure, so the user can try
  // again.
  EnableWindow(button, FALSE);
  if (InstallAll(startWithWindows)) {
    LaunchAfterExit = true;
    DestroyWindow(window);
    return;
  }
  MessageBoxW(window, Localize(L"安装失败：无法写入安装目录，请检查磁盘空间或权限。"), L"Kestu", MB_ICONERROR);
  EnableWindow(button, TRUE);
}

void OnCommand(HWND window, WPARAM wParam) {
  // The low word is the control id. The notification code in the high word is ignored; without
  // BS_NOTIFY the buttons send no focus or double-click notifications.
  switch (LOWORD(wParam)) {
    case IdInstall: OnInstall(window); break;
    case IdUninstall: ConfirmAndUninstall(window, true); break;
    case IdCancel: DestroyWindow(window); break;
  }
}

// Also serves the folder box, since a read-only edit control sends WM_CTLCOLORSTATIC. The returned
// brush belongs to the system and must not be deleted.
LRESULT OnControlColor(HDC dc) {
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkMode(dc, TRANSPARENT);
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
}

}  // namespace

LRESULT CALLBACK InstallerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: OnCreate(window); return 0;
    case WM_COMMAND: OnCommand(window, wParam); return 0;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: return OnControlColor(reinterpret_cast<HDC>(wParam));
    case WM_DESTROY: PostQuitMessage(0); return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool CreateInstallerWindow(HINSTANCE instance) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = InstallerWndProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconId));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A class background given as a system colour has to be the colour index plus one.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kClassName;
  RegisterClassW(&wc);

  RECT work = {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // Centres within the work area, which leaves out the taskbar: for a width of 1920 starting at 0,
  // left is (1920 - 520) / 2 = 700.
  int left = work.left + (work.right - work.left - kWidth) / 2;
  int top = work.top + (work.bottom - work.top - kHeight) / 2;
  // Width and height include the caption and borders, so OnCreate measures the smaller client area
  // for its layout.
  HWND window = CreateWindowExW(0, kClassName, Localize(L"Kestu 安装程序"), WS_CAPTION | WS_SYSMENU, left, top, kWidth,
                                kHeight, nullptr, nullptr, instance, nullptr);
  if (!window) return false;
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  return true;
}

void ConfirmAndUninstall(HWND owner, bool confirm) {
  if (confirm && MessageBoxW(owner, Localize(L"确定要卸载 Lumvex + Caskel 吗？\n\n将删除：程序文件、快捷方式、开机自启项。"),
                             L"Kestu", MB_ICONQUESTION | MB_YESNO) != IDYES) {
    return;
  }
  UninstallAll();
  if (confirm) MessageBoxW(owner, Localize(L"Lumvex + Caskel 已卸载。"), L"Kestu", MB_ICONINFORMATION);
}
