/*
 * Fills CategoryNames with localized text before the program entry runs.
 */
#include "Drawer/core/drawer_state.h"

#include "common/ui_strings.h"

namespace {

const wchar_t* const kCategorySources[kCategoryCount] = {L"文档", L"图片", L"音视频", L"压缩包",
                                                          L"应用", L"快捷方式", L"文件夹", L"其他"};

struct CategoryNamesInit {
  CategoryNamesInit() {
    for (int i = 0; i < kCategoryCount; ++i) CategoryNames[i] = Localize(kCategorySources[i]);
  }
};

}  // namespace

// Must stay above categoryNamesInit: statics of a file are built in order, and the strings must
// exist before they are filled.
std::wstring CategoryNames[kCategoryCount];
static CategoryNamesInit categoryNamesInit;
