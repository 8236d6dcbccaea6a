/*
 * Turns an error code into a localized reason and builds the headline and reason shown for a
 * failed open, reveal or drop. The text is looked up through the caller's `loc`, with the Chinese
 * wording as its key, so changing a literal here also changes what is looked up.
 */
#include "Drawer/core/failure_notice.h"

#include <algorithm>

#include "Drawer/core/action_errors.h"

namespace {

const size_t kNamesShown = 3;

// Replaces the first "%d" by plain text search, not printf, so a translation that lacks it comes
// back unchanged.
std::wstring WithNumber(const std::wstring& format, long long n) {
  size_t at = format.find(L"%d");
  if (at == std::wstring::npos) return format;
  return format.substr(0, at) + std::to_wstring(n) + format.substr(at + 2);
}

}  // namespace

// The order of the tests matters: the program's own codes come first, then the shell's answers for
// an open, then Win32. Code 32 means a missing component for an open but a file in use for a drop.
// An open code without a shell meaning, such as 5, falls through to the Win32 list.
std::wstring FailureReason(FailedAction action, uint32_t error, const NoticeLocalize& loc) {
  if (error == kErrorNameNotExact) return loc(L"Windows 无法准确处理以点或空格结尾的名称");
  if (error == kErrorSourceChanged) return loc(L"复制时文件被改动了");
  // The shell's own answers to an open (below 33) differ from the Win32 errors of the same numbers.
  if (action == FailedAction::kOpen) {
    switch (error) {
      case 0:
      case 8: return loc(L"内存不足");
      case 26: return loc(L"另一个程序正在使用它");
      case 27:
      case 31: return loc(L"没有程序可以打开这种文件");
      case 28:
      case 29:
      case 30: return loc(L"打开它的程序没有响应");
      case 32: return loc(L"打开它的程序缺少组件");
      default: break;
    }
  }
  switch (error) {
    case 2:
    case 3: return loc(L"它已不在原处（被移动或删除）");
    case 5: return loc(L"没有访问权限");
    case 8:
    case 14: return loc(L"内存不足");
    case 11:
    case 193: return loc(L"文件已损坏或格式无效");
    case 32:
    case 33: return loc(L"另一个程序正在使用它");
    case 80:
    case 183: return loc(L"已有一个只差大小写的同名项");
    case 87:
    case 123:
    case 161: return loc(L"Windows 不允许这个名称（如 NUL、COM1）");
    case 39:
    case 112: return loc(L"磁盘已满");
    case 206: return loc(L"路径太长");
    case 1155: return loc(L"没有程序可以打开这种文件");
    case 1223: return loc(L"已取消");
    case 1816: return loc(L"文件夹中的项目太多");
    default: return WithNumber(loc(L"出错了（错误 %d）"), static_cast<long long>(error));
  }
}

NoticeText ActionFailedNotice(FailedAction action, const std::wstring& name, uint32_t error,
                              const NoticeLocalize& loc) {
  NoticeText n;
  n.headline = (action == FailedAction::kReveal ? loc(L"无法在文件夹中显示：") : loc(L"无法打开：")) + name;
  n.reason = FailureReason(action, error, loc);
  return n;
}

NoticeText DropFailedNotice(const DropOutcome& outcome, const NoticeLocalize& loc) {
  NoticeText n;
  if (outcome.refused) {
    n.headline = loc(L"未复制任何文件");
    n.reason = loc(L"抽屉的文件夹就在拖入的文件夹里");
    return n;
  }
  // The list of failures may be shorter than the true count, so the larger wins: 20 failed with 16
  // listed reports 20. With none at all the notice stays empty.
  int all = std::max(outcome.failedNames, static_cast<int>(outcome.failures.size()));
  if (all < 1) return n;
  if (all == 1) {
    n.headline = loc(L"未能复制：") + (outcome.failures.empty() ? std::wstring() : outcome.failures[0].name);
  } else {
    std::wstring names;
    for (size_t i = 0; i < outcome.failures.size() && i < kNamesShown; ++i) {
      if (i) names += loc(L"、");
      names += outcome.failures[i].name;
    }
    // The "and others" ending appears when more failed than are named: 5 failures show three names
    // and the ending, 3 listed failures show just their names.
    if (static_cast<size_t>(all) > std::min(outcome.failures.size(), kNamesShown)) names += loc(L" 等");
    n.headline = WithNumber(loc(L"有 %d 项未能复制："), all) + names;
  }
  // Each distinct reason once, the first two.
  std::vector<uint32_t> seen;
  // Codes 5, 5, 112, 32 give the reasons for 5 and 112: the repeat is skipped and the third
  // distinct code ends the loop.
  for (const DropOutcome::Failure& f : outcome.failures) {
    if (std::find(seen.begin(), seen.end(), f.error) != seen.end()) continue;
    if (seen.size() == 2) break;
    if (!seen.empty()) n.reason += loc(L"；");
    seen.push_back(f.error);
    n.reason += FailureReason(FailedAction::kDrop, f.error, loc);
  }
  return n;
}
