// The drawer program's panel window under Wine: placed at the right edge, full size, tabs added.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/Drawer/test_hook_ids.h"
#include "tests/support/win_process.h"

using namespace testsupport;

namespace {

HWND WaitForDrawerWindow(DWORD pid) { return WaitForVisibleWindow(L"CASKEL", pid, 20000); }

TEST(CaskelPanel, FullSizeWindowAtTheRightEdgeTakesTabs) {
  CloseAll(L"CASKEL");
  Process p = Start(BinFolder() + L"\\testbin\\Caskel.exe");
  ASSERT_TRUE(p.handle);
  HWND window = WaitForDrawerWindow(p.pid);
  ASSERT_TRUE(window);

  RECT work, r;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  ASSERT_TRUE(WaitUntil(
      [&] {
        GetWindowRect(window, &r);
        return r.right - r.left == 374;
      },
      5000));
  EXPECT_EQ(r.right, work.right);
  EXPECT_EQ(r.top, work.top + 10);
  EXPECT_EQ(r.bottom - r.top, work.bottom - work.top - 20);

  DWORD_PTR count = 0;
  for (int category : {0, 1, 3}) {
    ASSERT_TRUE(SendMessageTimeoutW(window, kTestHookAddTab, static_cast<WPARAM>(category), 1449, SMTO_BLOCK, 5000,
                                    &count));
  }
  EXPECT_EQ(count, 4u);  // the Inbox and three more
  ASSERT_TRUE(SendMessageTimeoutW(window, kTestHookSetReveal, 100, 0, SMTO_BLOCK, 5000, &count));
  GetWindowRect(window, &r);
  EXPECT_EQ(r.right, work.right);  // painting keeps the placement
  EXPECT_TRUE(IsWindow(window));
  CloseAll(L"CASKEL");
  EXPECT_EQ(WaitForSingleObject(p.handle, 10000), WAIT_OBJECT_0);
  CloseHandle(p.handle);
}

}  // namespace
