/*
 * Lets the user choose a folder in the system's file dialog and returns its path. PickDrawerFolder
 * supplies the title and start folder and calls through the FolderDialog pointer, so another
 * function can stand in for the real dialog. COM must already be initialised on the calling
 * thread.
 */
#include <shlobj.h>
#include <shobjidl.h>

#include "common/ui_strings.h"
#include "Drawer/core/drawer_folders.h"
#include "Drawer/core/shell_items.h"

FolderDialogFn FolderDialog = ShowFolderDialog;

std::wstring ShowFolderDialog(HWND owner, const std::wstring& title, const std::wstring& startFolder) {
  IFileDialog* dialog = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                              reinterpret_cast<void**>(&dialog))) ||
      !dialog) {
    // Callers get an empty string for a failure and for a cancelled dialog alike.
    return std::wstring();
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // Added to the dialog's own options, so its defaults stay in force.
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  dialog->SetTitle(title.c_str());
  if (!startFolder.empty()) {
    if (IShellItem* start = ExactShellItem(startFolder)) {
      dialog->SetFolder(start);
      start->Release();
    }
  }
  std::wstring chosen;
  if (SUCCEEDED(dialog->Show(owner))) {
    IShellItem* result = nullptr;
    if (SUCCEEDED(dialog->GetResult(&result)) && result) {
      PWSTR path = nullptr;
      if (SUCCEEDED(result->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path) chosen = path;
      if (path) CoTaskMemFree(path);
      result->Release();
    }
  }
  dialog->Release();
  return chosen;
}

std::wstring PickDrawerFolder(HWND owner) {
  std::vector<std::wstring> folders = GetDrawerFolders();
  return FolderDialog(owner, Localize(L"选择抽屉目录"), folders.empty() ? std::wstring() : folders[0]);
}
