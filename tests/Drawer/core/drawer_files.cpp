/*
 * Makes, fills, reads, lists and deletes real folders and files under the user's temporary folder
 * for the tests. A test asks for a folder, puts files into it through the write helper and hands
 * it back to the recursive delete when done. The folder maker itself calls that delete first, so
 * both rest on the same clean-up. Failures come back as false, an empty string or an empty list,
 * not as exceptions.
 */
#include "tests/Drawer/core/drawer_files.h"

#include <vector>

#include "common/long_path.h"

namespace drawertest {

// The name joins the tag, the process id and a counter, such as tag_4120_1 and then tag_4120_2, so
// two folders of one run never share a name, nor do two test processes running at once.
std::wstring NewScratchFolder(const std::wstring& tag) {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  static int serial = 0;
  std::wstring folder = std::wstring(base) + tag + L"_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                        std::to_wstring(++serial);
  // Process ids are reused, so an earlier run may have left a folder of this very name;
  // CreateDirectoryW would then keep its old files.
  RemoveTree(folder);
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

// Names that end in "." or " " go too.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(ExactPathForm(folder + L"\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = folder + L"\\" + name;
      // DeleteFileW refuses a read-only file, so the attributes are reset first. The directory
      // test below reads the copy in `found`, which this call does not change.
      SetFileAttributesW(ExactPathForm(path).c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        DeleteFileW(ExactPathForm(path).c_str());
      }
    } while (FindNextFileW(find, &found));
    // An open search handle keeps the folder in use, so it is closed before RemoveDirectoryW.
    FindClose(find);
  }
  RemoveDirectoryW(ExactPathForm(folder).c_str());
}

// A short write counts as failure, and an existing file is replaced whole.
bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
  CloseHandle(f);
  return ok;
}

// Sharing for write lets a file be read while a writer still has it open. A missing file and an
// empty one both give an empty string.
std::string ReadAllBytes(const std::wstring& path) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return std::string();
  std::string bytes(GetFileSize(f, nullptr), '\0');
  DWORD read = 0;
  ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(f);
  // Fewer bytes than the size asked for may arrive; the zero filling behind them is cut off.
  bytes.resize(read);
  return bytes;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<WIN32_FIND_DATAW> EntriesOf(const std::wstring& folder) {
  std::vector<WIN32_FIND_DATAW> entries;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return entries;
  do {
    if (wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0) entries.push_back(found);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return entries;
}

}  // namespace drawertest
