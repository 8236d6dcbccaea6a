// Scratch folders and files for the drawer's Windows tests.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace drawertest {

// A new empty folder under the temporary folder; removed with RemoveTree.
std::wstring NewScratchFolder(const std::wstring& tag);
void RemoveTree(const std::wstring& folder);
bool WriteBytes(const std::wstring& path, const std::string& bytes);
std::string ReadAllBytes(const std::wstring& path);
bool Exists(const std::wstring& path);
// The entries of a folder as listed, "." and ".." left out.
std::vector<WIN32_FIND_DATAW> EntriesOf(const std::wstring& folder);

}  // namespace drawertest
