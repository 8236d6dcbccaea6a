/*
 * Checks the lookup that turns Chinese interface texts into English, passing explicit language IDs
 * so that the results do not depend on the machine's own UI language. Hand-picked cases cover the
 * language choice, near misses and threads; kRows then holds a second copy of the table, which the
 * last tests compare with it by count, by text and by printf conversions. Many checks compare
 * pointers on purpose, because an untranslated text has to come back as the very argument. The
 * concurrency test has to run before any other test touches the table.
 */
#include "common/ui_strings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// The low ten bits of a language ID hold the primary language: 0x0804, 0x0404 and 0x1004 all give
// 0x04, Chinese, while 0x0409 gives 0x09 and 0x0407 gives 0x07.
const uint16_t kEnglishUs = 0x0409, kGerman = 0x0407, kChineseSimplified = 0x0804, kChineseTaiwan = 0x0404,
               kChineseSingapore = 0x1004;

// First in the file, so that these threads are the table's first users.
TEST(UiStrings, ConcurrentFirstUseBuildsOnceAndAnswersAll) {
  // Atomic because all eight threads may increment it at the same moment.
  std::atomic<int> english{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      // Wrapping the result in a wstring compares the characters; a bare == would compare
      // addresses. Checks stay out of the threads, which only count their correct answers.
      if (std::wstring(LocalizeForLanguage(L"卸载", kEnglishUs)) == L"Uninstall") ++english;
    });
  }
  // Joining first makes the count final, and keeps the captured counter alive for as long as a
  // thread can use it.
  for (auto& t : threads) t.join();
  EXPECT_EQ(english.load(), 8);
}



// German stands for a language that is neither Chinese nor English: it has to get the English text
// too, not the Chinese key.
TEST(UiStrings, EnglishForKeysUnderNonChineseLanguages) {
  struct Case {
    // The samples include keys with blanks at either end, a leading line break, format conversions
    // and ideographic spaces, all of which belong to the key and have to match exactly.
    const wchar_t* key;
    const wchar_t* english;
  } cases[] = {
      {L"文档", L"Documents"},
      {L"开机自动启动", L"Start with Windows"},
      {L"开机自启", L"Start with Windows"},
      {L" 个 · 跳过 ", L" items - skipped "},
      {L"\n已解析 ", L"\nParsed "},
      {L"安装更新 %ls", L"Install Update %ls"},
      {L"%s\\%ls-诊断-%04u%02u%02u-%02u%02u.zip", L"%s\\%ls-Diag-%04u%02u%02u-%02u%02u.zip"},
      {L"%ls\u3000·\u3000版本 %ls\u3000·\u3000%ls", L"%ls · Version %ls · %ls"},
      {L"此文件无预览", L"No preview available"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(LocalizeForLanguage(c.key, kEnglishUs), c.english);
    EXPECT_STREQ(LocalizeForLanguage(c.key, kGerman), c.english);
  }
}

// The key does have an English row, so getting it back shows that the language decided the result
// and not a failed lookup.
TEST(UiStrings, ChineseOfAnyRegionGetsTheArgumentItself) {
  const wchar_t* key = L"文档";
  for (uint16_t lang : {kChineseSimplified, kChineseTaiwan, kChineseSingapore}) {
    // Both sides are wide-character pointers, so EXPECT_EQ compares addresses: a copy with equal
    // text would fail.
    EXPECT_EQ(LocalizeForLanguage(key, lang), key);
  }
}

// The lookup has to be exact, without trimming blanks or treating similar punctuation as equal.
// The first three texts each differ from a real key only in such details.
TEST(UiStrings, NonKeysComeBackUnchanged) {
  const wchar_t* near[] = {
      L"文档 ",                                   // trailing space
      L"安装位置:",                               // ASCII colon instead of the full-width one
      L"%ls · 版本 %ls · %ls",                    // ordinary spaces in the version line
      L"start pid=1",                            // a log text
  };
  // English is asked for here, so only a miss can hand back the argument's own address.
  for (const wchar_t* text : near) EXPECT_EQ(LocalizeForLanguage(text, kEnglishUs), text);
}

// The two strings own separate buffers with equal contents. A lookup that compared addresses would
// miss both and return two different pointers, while a hit returns the table's one English text
// for either.
TEST(UiStrings, HitIsTheSameTextWhateverTheArgumentsAddress) {
  std::wstring a = L"全部", b = L"全部";
  EXPECT_EQ(LocalizeForLanguage(a.c_str(), kEnglishUs), LocalizeForLanguage(b.c_str(), kEnglishUs));
}

// Every row of the table, key and English text, in row order.
struct Row {
  // The text to look up, which has to be unique among the rows; the English texts need not be, as
  // "Start with Windows" serves two keys.
  const wchar_t* key;
  const wchar_t* english;
};
// A change to the table has to be repeated here, or the tests below fail. Blanks at the ends of a
// text count, as in L" 项". Failure messages number these rows from 1, and a comment further down
// cites such numbers, so a row inserted in the middle shifts them.
const Row kRows[] = {
      {L"窗口标签化 + 桌面抽屉 · 两个单文件小工具，同一个安装包", L"Window tabs + desktop drawer - two single-file tools, one installer"},
      {L"安装位置：", L"Install location:"},
      {L"开机自动启动", L"Start with Windows"},
      {L"本次安装：Lumvex（窗口标签化）· Caskel（桌面抽屉）\n两者独立常驻，卸载时一并清理；抽屉配置会保留。\n继续使用即表示同意许可协议与隐私说明（见官网）。", L"This install: Lumvex (window tabs) + Caskel (desktop drawer).\nBoth run independently; uninstall removes both; drawer config is kept.\nContinued use means you accept the EULA and Privacy notice (see website)."},
      {L"安装 / 更新", L"Install / Update"},
      {L"卸载", L"Uninstall"},
      {L"取消", L"Cancel"},
      {L"Kestu 安装程序", L"Kestu Installer"},
      {L"确定要卸载 Lumvex + Caskel 吗？\n\n将删除：程序文件、快捷方式、开机自启项。", L"Uninstall Lumvex + Caskel?\n\nThis removes: program files, shortcuts, startup entries."},
      {L"Lumvex + Caskel 已卸载。", L"Lumvex + Caskel uninstalled."},
      {L"安装失败：无法写入安装目录，请检查磁盘空间或权限。", L"Install failed: cannot write to the install folder. Check disk space or permissions."},
      {L"Lumvex 窗口标签化", L"Lumvex Window Tabs"},
      {L"Caskel 桌面抽屉", L"Caskel Desktop Drawer"},
      {L"全部最小化", L"Minimize All"},
      {L"全部最大化", L"Maximize All"},
      {L"全部关闭", L"Close All"},
      {L"自动隐藏", L"Auto-hide"},
      {L"置底（移到屏幕底部）", L"Bottom (move to screen bottom)"},
      {L"置顶（移到屏幕顶部）", L"Top (move to screen top)"},
      {L"刷新列表", L"Refresh List"},
      {L"设置…", L"Settings..."},
      {L"检查更新", L"Check for Updates"},
      {L"安装更新 %ls", L"Install Update %ls"},
      {L"当前版本未开启在线更新。", L"Online updates are not enabled in this build."},
      {L"无法连接更新服务，请检查网络后重试。", L"Cannot reach the update service. Check your network and try again."},
      {L"已是最新版本（Kestu %ls）。", L"You are up to date (Kestu %ls)."},
      {L"更新包下载失败，请检查网络后重试。", L"Failed to download the update. Check your network and try again."},
    {L"更新包校验失败，已放弃本次更新。", L"The update failed verification and was discarded."},
    {L"与更新服务的连接中途断开，请检查网络后重试。", L"The connection to the update service broke off part-way. Check your network and try again."},
    {L"无法读取更新服务的回复，请稍后重试。", L"The update service's answer could not be read. Try again later."},
    {L"已有一次更新检查正在进行，请等待其结果。", L"An update check is already running. Please wait for its result."},
      {L"导出诊断包", L"Export Diagnostics"},
      {L"关于 Lumvex", L"About Lumvex"},
      {L"退出", L"Exit"},
      {L"窗口标签：鼠标贴上/下沿唤出条，点一下就到。\n\n· 空白处右键：全部最小化/最大化、全部关闭、自动隐藏、置顶/置底、刷新列表\n· 右键「设置…」里改任何一项都即时生效，无需保存\n· 不移动任何窗口，也不接管几何位置", L"Window tabs: hover the top/bottom edge to summon the bar - one click and you are there.\n\n· Right-click empty space on the bar: minimize/maximize all, close all, auto-hide, pin top/bottom, refresh list\n· Anything changed in the bar's right-click Settings... applies instantly; no save needed\n· The bar never moves a window and never takes over window geometry"},
      {L"桌面抽屉：按类型自动收纳，Inbox 就是你的桌面。\n\n· 右键「新建标签」把某类从 Inbox 抽走；面板里滚轮滚动\n· 不移动、不隐藏桌面原图标，零侵入\n· 设置、关于都在右键菜单里，没有托盘图标", L"Desktop drawer: auto-sorts by type; the Inbox is your desktop.\n\n· Right-click > New tab to pull a category out of Inbox; scroll to browse\n· Does not move or hide your original desktop icons - zero intrusion\n· Settings and About all live in the right-click menu; no tray icon"},
      {L" · 已解析部分可搜正文", L" - parsed parts searchable"},
      {L" 个 · 跳过 ", L" items - skipped "},
      {L" 个变化目录", L" changed folders"},
      {L"\n已解析 ", L"\nParsed "},
      {L"\n解析中 ", L"\nParsing "},
      {L"← 抽屉", L"← Drawer"},
      {L"← 返回", L"← Back"},
      {L"↓ 还有 ", L"↓ "},
      {L" 项 · 滚轮查看", L" more items - scroll to view"},
      {L" 项", L" more items"},
      {L"代码", L"Code"},
      {L"全盘搜索", L"Full-disk search"},
      {L"全盘搜索…", L"Full-disk search…"},
      {L"全盘文件名搜索", L"Full-disk filename search"},
      {L"全盘文件名搜索 · 正在更新索引 ", L"Full-disk filename search - updating index "},
      {L"全部", L"All"},
      {L"关于 Caskel", L"About Caskel"},
      {L"其他", L"Other"},
      {L"内容搜索 · ", L"Content search · "},
      {L"内容搜索…", L"Content search…"},
      {L"内容搜索… 跳过 %d 个不支持的文档", L"Content search… skipped %d unsupported documents"},
      {L"切换到内容搜索 · ", L"Switch to content search · "},
      {L"切换到父目录浏览", L"Switch to parent folder browse"},
      {L"复制目标文件路径", L"Copy target file path"},
      {L"删除此标签", L"Delete this tab"},
      {L"压缩包", L"Archive"},
      {L"压缩文件预览", L"Archive preview"},
      {L"%d 项 · %ls", L"%d items · %ls"},
      {L"（空压缩包）", L"(Empty archive)"},
      {L"可移动磁盘", L"Removable disk"},
      {L"图片", L"Images"},
      {L"安装包", L"Installer"},
      {L"应用", L"Apps"},
      {L"开机自启", L"Start with Windows"},
      {L"快捷方式", L"Shortcut"},
      {L"快筛…", L"Quick filter…"},
      {L"快视图 · ", L"Quick view · "},
      {L"快速访问", L"Quick access"},
      {L"恢复默认（桌面）", L"Restore default (desktop)"},
      {L"抽屉目录：", L"Drawer folder: "},
      {L"拖入文件到这里", L"Drag files here"},
      {L"文件夹", L"Folders"},
      {L"文档", L"Documents"},
      {L"文档 · ", L"Document · "},
      {L"表格 · ", L"Spreadsheet · "},
      {L"演示 · ", L"Presentation · "},
      {L"新建标签", L"New tab"},
      {L"暂无浏览记录", L"No browse history"},
      {L"本地磁盘", L"Local disk"},
      {L"桌面", L"Desktop"},
      {L"我的桌面", L"My Desktop"},
      {L"正在准备全盘索引…", L"Preparing full-disk index…"},
      {L"正在更新全盘索引…", L"Updating full-disk index…"},
      {L"正在解析文档… %d/%d", L"Parsing documents… %d/%d"},
      {L"正在解析正文 ", L"Parsing body "},
      {L"此电脑", L"This PC"},
      {L"没有匹配的条目", L"No matching items"},
      {L"re: 模式过长，无法搜索", L"re: pattern too long to search"},
      {L"程序", L"Programs"},
      {L"脚本", L"Scripts"},
      {L"视频", L"Video"},
      {L"这个文件夹是空的", L"This folder is empty"},
      {L"这个标签下暂无条目", L"No items under this tab"},
      {L"选择抽屉目录", L"Select drawer folder"},
      {L"音视频", L"Audio & video"},
      {L"音频", L"Audio"},
      {L"（这个文件夹是空的）", L"(This folder is empty)"},
      {L"用资源管理器浏览", L"Browse in File Explorer"},
      {L"设为桌面抽屉目录", L"Set as desktop drawer"},
      {L"把所在目录设为桌面抽屉", L"Set parent folder as drawer"},
      {L" 个无法解析", L" unparseable"},
      {L"\n关键词匹配：文件名 + 正文", L"\nKeywords match filename + body"},
      {L"%ls\u3000·\u3000版本 %ls\u3000·\u3000%ls", L"%ls · Version %ls · %ls"},
      {L"%s\\%ls-诊断-%04u%02u%02u-%02u%02u.zip", L"%s\\%ls-Diag-%04u%02u%02u-%02u%02u.zip"},
      {L"关于", L"About"},
      {L"屏幕底部", L"Screen bottom"},
      {L"屏幕顶部", L"Screen top"},
      {L"更新安装器启动失败，可手动运行下载的安装包。", L"Update installer failed to start; run the downloaded package manually."},
      {L"发现新版本 %ls，要现在下载并安装吗？", L"New version %ls found. Download and install now?"},
      {L"是(Y)", L"Yes(Y)"},
      {L"否(N)", L"No(N)"},
      {L"诊断包会打包本机运行日志与崩溃转储，其中可能包含窗口标题与文件路径。\n请确认内容后再发送给官方。", L"The diagnostics package bundles this PC's run logs and crash dumps, which may include window titles and file paths.\nPlease review the contents before sending."},
      {L"条高度", L"Bar height"},
      {L"自动启动", L"Auto start"},
      {L"记录日志", L"Log to file"},
      {L"切换 %ls 次", L"%ls switches"},
      {L"忙时同屏窗口峰值 %ls 个", L"busy: peak %ls windows"},
      {L"同应用折叠 %ls 次", L"%ls same-app folds"},
      {L"预览 %ls 个文件", L"%ls files previewed"},
      {L"打开 %ls 次", L"%ls opened"},
      {L"搜索 %ls 次", L"%ls searches"},
      {L"换抽屉 %ls 次", L"%ls drawer switches"},
      {L"设置", L"Settings"},
      {L"此文件无预览", L"No preview available"},
      {L"无法读取文档预览", L"Cannot read a preview of this document"},
      {L"无法读取媒体信息", L"Cannot read the media information"},
      {L"无法解码此图片", L"Cannot decode this picture"},
      {L"仅显示前 %d 项", L"Showing the first %d"},
      {L"图片太大，无法预览", L"Too large to preview"},
      {L"无法预览此图片", L"Cannot preview this picture"},
      {L"Windows 无法准确处理以点或空格结尾的名称", L"Windows cannot act on a name ending in a dot or blank exactly"},
      {L"复制时文件被改动了", L"The file changed while it was copied"},
      {L"内存不足", L"Not enough memory"},
      {L"另一个程序正在使用它", L"Another program is using it"},
      {L"没有程序可以打开这种文件", L"No program is set to open this kind of file"},
      {L"打开它的程序没有响应", L"The program that opens it did not answer"},
      {L"打开它的程序缺少组件", L"The program that opens it is missing a part"},
      {L"它已不在原处（被移动或删除）", L"It is no longer there (moved or deleted)"},
      {L"没有访问权限", L"Access is denied"},
      {L"文件已损坏或格式无效", L"The file is damaged or not valid"},
      {L"已有一个只差大小写的同名项", L"Another name differs from it only in case"},
      {L"Windows 不允许这个名称（如 NUL、COM1）", L"Windows does not allow this name (such as NUL or COM1)"},
      {L"磁盘已满", L"The disk is full"},
      {L"路径太长", L"The path is too long"},
      {L"已取消", L"It was cancelled"},
      {L"文件夹中的项目太多", L"The folder holds too many items"},
      {L"出错了（错误 %d）", L"Something went wrong (error %d)"},
      {L"无法在文件夹中显示：", L"Cannot show in its folder: "},
      {L"无法打开：", L"Cannot open: "},
      {L"未复制任何文件", L"Nothing was copied"},
      {L"抽屉的文件夹就在拖入的文件夹里", L"The drawer's folder lies inside a dropped folder"},
      {L"未能复制：", L"Not copied: "},
      {L"有 %d 项未能复制：", L"%d not copied: "},
      {L"、", L", "},
      {L" 等", L" and more"},
      {L"；", L"; "},
      {L"每个类别都已有抽屉", L"Every category already has a drawer"},
};
// Taken from the array itself, so it follows when rows are added or removed.
const size_t kRowCount = sizeof(kRows) / sizeof(kRows[0]);

// The printf conversions of a text, in order, each with its flags, width and length letters.
std::wstring Conversions(const std::wstring& s) {
  std::wstring out;
  // Stopping one short of the end guarantees a character after each % that is examined; a lone %
  // at the very end is ignored.
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] != L'%') continue;
    // Skips flags, width and precision up to the first letter, then the length letters l and h,
    // and so stops at the conversion letter. For "%04u" from index 0, j passes 0 and 4 and stops
    // at 3, giving "%04u"; for "%ls" it passes l and stops at 2.
    size_t j = i + 1;
    while (j < s.size() && !iswalpha(s[j])) ++j;
    while (j < s.size() && (s[j] == L'l' || s[j] == L'h')) ++j;
    // The semicolon keeps neighbours apart, so "%d/%d" becomes "%d;%d;". A conversion that the
    // text ends before completing is left out.
    if (j < s.size()) out += s.substr(i, j - i + 1) + L";";
    // The loop's own ++i then resumes just after the conversion letter.
    i = j;
  }
  return out;
}

// The table holds exactly the rows listed here, each once.
TEST(UiStrings, TableHasEveryRowOnce) { EXPECT_EQ(static_cast<size_t>(UiStringCount()), kRowCount); }

// Goes through the rows listed here, so a missing or altered table row fails in this test, while
// an extra one in the table shows up only in the count above.
TEST(UiStrings, EveryRowGivesItsEnglishText) {
  for (size_t i = 0; i < kRowCount; ++i) {
    const Row& r = kRows[i];
    // A key that is not found comes back unchanged, so a missing row fails with the Chinese text
    // as the actual value.
    EXPECT_STREQ(LocalizeForLanguage(r.key, kEnglishUs), r.english) << "row " << i + 1;
    // The lookup without a language has to agree with the one for English.
    EXPECT_STREQ(FindUiString(r.key), r.english) << "row " << i + 1;
  }
}

// printf-style arguments are matched by position and type, so an English text that swapped or
// changed a conversion would read the wrong argument. Words around the conversions may move
// freely: L"切换 %ls 次" and L"%ls switches" both reduce to "%ls;".
TEST(UiStrings, FormatsKeepTheirConversionsInOrder) {
  // Callers localize a format before formatting it, so the conversions must agree row by row.
  int formats = 0;
  for (size_t i = 0; i < kRowCount; ++i) {
    const Row& r = kRows[i];
    // The key sets the expectation, because it is the text the caller passes and whose arguments
    // it supplies.
    std::wstring want = Conversions(r.key);
    // Adds 1 for each row with at least one conversion, however many it has; rows without any
    // still have to give an empty list in English.
    formats += !want.empty();
    EXPECT_EQ(Conversions(LocalizeForLanguage(r.key, kEnglishUs)), want) << "row " << i + 1;
  }
  // Keeps the loop from passing for nothing: if Conversions found no conversion at all, every
  // comparison would be between two empty strings.
  EXPECT_GE(formats, 14);  // rows 23, 26, 52, 79, 98, 99, 104 and 111 to 117 at least
  // Checks the helper on a fixed text: the separators and the plain "-x-" drop out, while the zero
  // flag and the widths stay.
  EXPECT_EQ(Conversions(L"%s\\%ls-x-%04u%02u"), L"%s;%ls;%04u;%02u;");
}

}  // namespace
