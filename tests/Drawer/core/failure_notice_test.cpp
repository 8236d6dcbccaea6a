/*
 * Checks how a failed open, reveal or drop is put into words. An action and an error number give a
 * reason, and the two notice builders pair such reasons with a headline that names the items. The
 * language comes in as a callback on each call, so one test can ask for both languages in turn.
 */
#include "Drawer/core/failure_notice.h"

#include <gtest/gtest.h>

#include "Drawer/core/action_errors.h"
#include "common/ui_strings.h"

namespace {

const uint16_t kEnglish = 0x0409, kChinese = 0x0804;

NoticeLocalize In(uint16_t language) {
  // The language is captured by value, so the callback stays valid after In returns.
  return [language](const wchar_t* text) { return std::wstring(LocalizeForLanguage(text, language)); };
}

// Every error the drawer meets has a reason of its own in both languages; an unknown one says its number.
TEST(FailureNotice, EachErrorSaysWhy) {
  struct Case {
    FailedAction action;
    // The same number can mean different things by action: 31 on kOpen says that no program is
    // set, while 31 on kDrop falls through to the text with the number in it.
    uint32_t error;
    const wchar_t* english;
  } cases[] = {
      {FailedAction::kOpen, 31, L"No program is set to open this kind of file"},
      {FailedAction::kOpen, 2, L"It is no longer there (moved or deleted)"},
      {FailedAction::kOpen, 1155, L"No program is set to open this kind of file"},
      {FailedAction::kOpen, 11, L"The file is damaged or not valid"},
      {FailedAction::kOpen, kErrorNameNotExact, L"Windows cannot act on a name ending in a dot or blank exactly"},
      {FailedAction::kReveal, 2, L"It is no longer there (moved or deleted)"},
      {FailedAction::kDrop, 80, L"Another name differs from it only in case"},
      {FailedAction::kDrop, 87, L"Windows does not allow this name (such as NUL or COM1)"},
      {FailedAction::kDrop, 123, L"Windows does not allow this name (such as NUL or COM1)"},
      {FailedAction::kDrop, 32, L"Another program is using it"},
      {FailedAction::kDrop, 112, L"The disk is full"},
      {FailedAction::kDrop, 5, L"Access is denied"},
      {FailedAction::kDrop, kErrorSourceChanged, L"The file changed while it was copied"},
      {FailedAction::kDrop, kErrorNameNotExact, L"Windows cannot act on a name ending in a dot or blank exactly"},
      {FailedAction::kDrop, 31, L"Something went wrong (error 31)"},
      {FailedAction::kDrop, 4242, L"Something went wrong (error 4242)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureReason(c.action, c.error, In(kEnglish)), c.english) << c.error;
    std::wstring chinese = FailureReason(c.action, c.error, In(kChinese));
    // A missing translation that fell back to the English text would fail here. An empty text
    // would pass this line, so the next one rules it out.
    EXPECT_NE(chinese, c.english) << c.error;
    EXPECT_FALSE(chinese.empty()) << c.error;
  }
  EXPECT_EQ(FailureReason(FailedAction::kDrop, 4242, In(kChinese)), L"出错了（错误 4242）");
}

TEST(FailureNotice, OpensAndRevealsNameTheItem) {
  NoticeText open = ActionFailedNotice(FailedAction::kOpen, L"plan.xyz", 31, In(kEnglish));
  EXPECT_EQ(open.headline, L"Cannot open: plan.xyz");
  EXPECT_EQ(open.reason, L"No program is set to open this kind of file");
  NoticeText reveal = ActionFailedNotice(FailedAction::kReveal, L"gone.txt", 2, In(kChinese));
  EXPECT_EQ(reveal.headline, L"无法在文件夹中显示：gone.txt");
  EXPECT_EQ(reveal.reason, L"它已不在原处（被移动或删除）");
}

TEST(FailureNotice, DropsNameWhatWasNotCopied) {
  using F = DropOutcome::Failure;
  struct Case {
    // The last value is the total of items not copied, and it may exceed the failures listed. In
    // the last case it is 20 with four listed: the headline counts 20 and names a, b and c, the
    // two failures with 87 give one reason, 32 gives the second, and the reason for 112 is left
    // out. A single failure gets a headline without a count, and an outcome with nothing wrong
    // gives two empty texts.
    DropOutcome outcome;
    const wchar_t* headline;
    const wchar_t* reason;
  } cases[] = {
      {{false, {}, 0}, L"", L""},
      {{true, {}, 0}, L"Nothing was copied", L"The drawer's folder lies inside a dropped folder"},
      {{false, {F{L"held.txt", 32}}, 1}, L"Not copied: held.txt", L"Another program is using it"},
      {{false, {F{L"Photos\\A.txt", 80}, F{L"Photos\\NUL", 87}}, 2}, L"2 not copied: Photos\\A.txt, Photos\\NUL",
       L"Another name differs from it only in case; Windows does not allow this name (such as NUL or COM1)"},
      // Names beyond the first three, and reasons beyond the first two, are summed up.
      {{false, {F{L"a", 87}, F{L"b", 87}, F{L"c", 32}, F{L"d", 112}}, 20}, L"20 not copied: a, b, c and more",
       L"Windows does not allow this name (such as NUL or COM1); Another program is using it"},
  };
  for (const Case& c : cases) {
    NoticeText n = DropFailedNotice(c.outcome, In(kEnglish));
    EXPECT_EQ(n.headline, c.headline);
    EXPECT_EQ(n.reason, c.reason);
  }
  // Two items failing with the same error share one reason, and the Chinese headline joins the
  // names with its own separator.
  DropOutcome two{false, {F{L"甲.txt", 112}, F{L"乙.txt", 112}}, 2};
  NoticeText n = DropFailedNotice(two, In(kChinese));
  EXPECT_EQ(n.headline, L"有 2 项未能复制：甲.txt、乙.txt");
  EXPECT_EQ(n.reason, L"磁盘已满");
}

}  // namespace
