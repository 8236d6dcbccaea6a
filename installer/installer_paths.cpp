/*
 * Asks the shell for the current user's folders and builds the install folder below local
 * application data. A failed lookup leaves its entry an empty string and makes the whole fill
 * return false.
 */
#include "installer/installer_paths.h"

#include <shlobj.h>

#include <cwchar>

InstallerPathSet InstallerPaths = {};
bool LaunchAfterExit = false;

namespace {

bool FolderPath(int csidl, wchar_t* out) {
  out[0] = 0;
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, out))) {
    out[0] = 0;
    return false;
  }
  return out[0] != 0;
}

}  // namespace

bool FillInstallerPaths() {
  wchar_t local[MAX_PATH];
  bool ok = FolderPath(CSIDL_LOCAL_APPDATA, local);
  InstallerPaths.installFolder[0] = 0;
  if (ok) {
    int n = swprintf(InstallerPaths.installFolder, MAX_PATH, L"%ls\\Programs\\Orvella", local);
    if (n <= 0 || n >= MAX_PATH) {
      InstallerPaths.installFolder[0] = 0;
      ok = false;
    }
  }
  // The lookup stands before `&& ok`, so it still runs after an earlier failure.
  ok = FolderPath(CSIDL_PROGRAMS, InstallerPaths.programsFolder) && ok;
  ok = FolderPath(CSIDL_DESKTOPDIRECTORY, InstallerPaths.desktopFolder) && ok;
  return ok;
}
