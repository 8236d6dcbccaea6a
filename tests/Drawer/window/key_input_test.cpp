// Keys and characters sent to the drawer's real window procedure: what turns the search box's focus on.
#include <windows.h>

#include <gtest/gtest.h>

#include "Drawer/core/app_main.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/panel_window.h"
#include "tests/Drawer/window/drawer_test_window.h"

namespace {

class KeyInput : public ::testing::Test {
 protected:
  void SetUp() override {
    NewDrawerTestWindow(L"KeyInputTest");
    ApplyDpiMetrics(96);
    SearchMode = 0;
    QueryText = L"memo";
    QueryCaret = 4;
    QueryAnchor = -1;
  }
  void TearDown() override {
    DestroyWindow(MainWindow);
    MainWindow = nullptr;
    QueryText.clear();
    QueryCaret = 0;
    SearchFocus = false;
  }
};

// Enter comes as a key and then as its own character 0x0D; the character must not take the focus back.
TEST_F(KeyInput, EnterLeavesTheSearchBox) {
  SearchFocus = true;
  SendMessageW(MainWindow, WM_KEYDOWN, VK_RETURN, 0);
  SendMessageW(MainWindow, WM_CHAR, 0x0D, 0);
  EXPECT_FALSE(SearchFocus);
  EXPECT_EQ(QueryText, L"memo");
}

// Typing and the characters that edit the text (Backspace, Ctrl+Backspace) turn the focus on and so
// show the caret; the others change nothing.
TEST_F(KeyInput, TypingAndEditingCharactersTurnTheFocusOn) {
  const struct {
    wchar_t ch;
    bool focus;
    const wchar_t* query;
  } cases[] = {{0x0D, false, L"memo"}, {0x09, false, L"memo"}, {0x1B, false, L"memo"}, {0x16, false, L"memo"},
               {0x08, true, L"mem"},   {0x7F, true, L""},       {L'x', true, L"memox"},
               {0x4E2D, true, L"memo\x4E2D"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ch));
    QueryText = L"memo";
    QueryCaret = 4;
    SearchFocus = false;
    SendMessageW(MainWindow, WM_CHAR, c.ch, 0);
    EXPECT_EQ(SearchFocus, c.focus);
    EXPECT_EQ(QueryText, c.query);
  }
}

}  // namespace
