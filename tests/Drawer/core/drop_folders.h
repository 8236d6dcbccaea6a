// The fixture of the drop tests: a scratch folder with a source and a target folder, and the log
// the drawer writes beside its drawers.ini there.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "Drawer/core/drawer_state.h"
#include "tests/Drawer/core/drawer_files.h"

namespace drawertest {

class DropFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = NewScratchFolder(L"drop_test");
    IniPath = folder_ + L"\\drawers.ini";
    from_ = folder_ + L"\\from";
    into_ = folder_ + L"\\into";
    CreateDirectoryW(from_.c_str(), nullptr);
    CreateDirectoryW(into_.c_str(), nullptr);
  }
  void TearDown() override {
    IniPath.clear();
    RemoveTree(folder_);
  }
  std::wstring Log() {
    std::string bytes = ReadAllBytes(folder_ + L"\\log.txt");
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
  }
  std::wstring folder_, from_, into_;
};

}  // namespace drawertest
