// Writing the embedded programs and the Start-menu shortcuts.
#pragma once
#include <windows.h>

#include <string>

// One embedded program (RT_RCDATA) to a file; true only when every byte was written.
bool ExtractResourceToFile(int resourceId, const std::wstring& path);

// Writes the bytes to "<path>.new" in the same folder, then moves that over `path`. On any failure the
// temporary file is removed and the old file stays as it was.
bool ReplaceFileWithBytes(const std::wstring& path, const void* bytes, DWORD size);

// The file write of ReplaceFileWithBytes; tests replace it to simulate a failing disk.
struct InstallerFileSeam {
  // Writes all `size` bytes; false on any failure.
  bool (*write)(HANDLE file, const void* data, DWORD size);
};
extern InstallerFileSeam InstallerFiles;
extern const InstallerFileSeam kRealInstallerFiles;

// One shell link, working folder the install folder; COM is initialised by the entry.
bool CreateShortcut(const std::wstring& linkPath, const std::wstring& target, const std::wstring& iconPath,
                    const std::wstring& description);

// The target path of a shell link; empty when it cannot be read.
std::wstring ShortcutTarget(const std::wstring& linkPath);
