/*
 * Puts embedded programs on disk and creates and reads shell links. Extraction finds the resource
 * in the running module and hands its bytes to ReplaceFileWithBytes, which fills a temporary file
 * and then renames it, so a half-written program never takes the target's name. The link functions
 * use COM, which the calling thread must have initialised.
 */
#include "installer/installer_files.h"

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "common/write_whole.h"
#include "installer/installer_paths.h"

// The constant keeps the real write function available, so a replaced InstallerFiles can be set
// back.
const InstallerFileSeam kRealInstallerFiles = {WriteWhole};
InstallerFileSeam InstallerFiles = kRealInstallerFiles;

bool ReplaceFileWithBytes(const std::wstring& path, const void* bytes, DWORD size) {
  std::wstring temporary = path + L".new";
  HANDLE file =
      CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Flushed before the move, so the new name does not point to data still waiting in the cache.
  bool ok = InstallerFiles.write(file, bytes, size) && FlushFileBuffers(file);
  // CloseHandle stands first so that it also runs after a failed write. The file was opened
  // without sharing, so it must be closed before it can be moved or deleted.
  ok = CloseHandle(file) && ok;
  if (ok) ok = MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!ok) DeleteFileW(temporary.c_str());
  return ok;
}

bool ExtractResourceToFile(int resourceId, const std::wstring& path) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (!found) return false;
  HGLOBAL loaded = LoadResource(module, found);
  if (!loaded) return false;
  const void* bytes = LockResource(loaded);
  DWORD size = SizeofResource(module, found);
  // The bytes belong to the loaded module and need no freeing. An empty resource counts as a
  // failure, so it never replaces a program.
  if (!bytes || size == 0) return false;
  return ReplaceFileWithBytes(path, bytes, size);
}

bool CreateShortcut(const std::wstring& linkPath, const std::wstring& target, const std::wstring& iconPath,
                    const std::wstring& description) {
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    return false;
  }
  link->SetPath(target.c_str());
  link->SetArguments(L"");
  link->SetWorkingDirectory(InstallerPaths.installFolder);
  link->SetIconLocation(iconPath.c_str(), 0);
  link->SetDescription(description.c_str());
  IPersistFile* file = nullptr;
  bool saved = false;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    saved = SUCCEEDED(file->Save(linkPath.c_str(), TRUE));
    file->Release();
  }
  link->Release();
  return saved;
}

std::wstring ShortcutTarget(const std::wstring& linkPath) {
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    return std::wstring();
  }
  std::wstring target;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    wchar_t path[MAX_PATH] = {};
    // GetPath returns S_FALSE when the link has no path, which SUCCEEDED would accept, hence the
    // comparison with S_OK. The raw path may still hold unexpanded environment variables.
    if (SUCCEEDED(file->Load(linkPath.c_str(), STGM_READ)) &&
        link->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH) == S_OK) {
      target = path;
    }
    file->Release();
  }
  link->Release();
  return target;
}
