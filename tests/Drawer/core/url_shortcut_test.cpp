/*
 * Feeds small .url texts to the icon reader and checks the icon file, its index and whether a file
 * was named at all. Each text goes through Read, which hands its raw bytes to the parser with code
 * page 1252 and a fresh result. The first test covers sections, keys and numbers, the second
 * encodings and length limits.
 */
#include "Drawer/core/url_shortcut.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ShortcutCase {
  const char* text;
  bool named;
  const wchar_t* file;
  int32_t index;
};

UrlShortcutIcon Read(const std::string& text, bool* named) {
  UrlShortcutIcon icon;
  *named = ReadUrlShortcutIcon(reinterpret_cast<const unsigned char*>(text.data()), text.size(), 1252, icon);
  return icon;
}

TEST(UrlShortcut, IconOfItsOwnFromTheShortcutSection) {
  // The index is read independently of the file: an empty IconFile with IconIndex=3 names nothing
  // yet yields 3. Text that isn't a number, or one beyond 32 bits such as 99999999999, yields 0.
  const ShortcutCase cases[] = {
      {"[InternetShortcut]\r\nURL=http://example.test/\r\nIconFile=C:\\Icons\\site.ico\r\nIconIndex=2\r\n", true,
       L"C:\\Icons\\site.ico", 2},
      {"[internetshortcut]\nurl=x\n  iconfile = C:\\a b\\tool.exe  \n iconindex = -104 \n", true, L"C:\\a b\\tool.exe", -104},
      {"[InternetShortcut]\r\nURL=http://example.test/\r\n", false, L"", 0},
      {"[InternetShortcut]\r\nIconFile=\r\nIconIndex=3\r\n", false, L"", 3},
      {"[InternetShortcut]\r\nIconFile=C:\\x.ico\r\nIconIndex=seven\r\n", true, L"C:\\x.ico", 0},
      {"[InternetShortcut]\r\nIconFile=C:\\x.ico\r\nIconIndex=99999999999\r\n", true, L"C:\\x.ico", 0},
      {"[Other]\r\nIconFile=C:\\x.ico\r\n[InternetShortcut]\r\nURL=y\r\n", false, L"", 0},
      {"[InternetShortcut]\r\nURL=y\r\n[InternetShortcut.W]\r\nIconFile=C:\\w.ico\r\n", false, L"", 0},
      {"[InternetShortcut]\r\n;IconFile=C:\\x.ico\r\n", false, L"", 0},
      {"[InternetShortcut]\r\nIconFile=C:\\x.ico", true, L"C:\\x.ico", 0},
      {"IconFile=C:\\x.ico\r\n", false, L"", 0},
      {"", false, L"", 0},
  };
  for (const ShortcutCase& c : cases) {
    bool named = false;
    UrlShortcutIcon icon = Read(c.text, &named);
    EXPECT_EQ(named, c.named) << c.text;
    EXPECT_EQ(icon.file, c.file) << c.text;
    EXPECT_EQ(icon.index, c.index) << c.text;
  }
}

TEST(UrlShortcut, ByteOrderMarkAndBounds) {
  bool named = false;
  UrlShortcutIcon icon = Read("\xEF\xBB\xBF[InternetShortcut]\nIconFile=C:\\\xC3\xA9.ico\n", &named);
  EXPECT_TRUE(named);
  EXPECT_EQ(icon.file, L"C:\\\u00e9.ico");
  // Without a mark: UTF-8 when it holds a multi-byte sequence, else the ANSI code page.
  EXPECT_EQ(Read("[InternetShortcut]\nIconFile=C:\\\xC3\xA9.ico\n", &named).file, L"C:\\\u00e9.ico");
  // A lone E9 before a dot isn't valid UTF-8, so it is decoded by code page 1252, giving the same
  // é.
  EXPECT_EQ(Read("[InternetShortcut]\nIconFile=C:\\\xE9.ico\n", &named).file, L"C:\\\u00e9.ico");
  // A location past the bytes read, or longer than a path may be, is not taken.
  std::string longUrl = "[InternetShortcut]\nURL=data:" + std::string(kUrlShortcutBytes, 'a') + "\nIconFile=C:\\x.ico\n";
  // The long URL alone fills the byte limit, which puts the IconFile line out of reach.
  Read(longUrl, &named);
  EXPECT_FALSE(named);
  std::string longFile = "[InternetShortcut]\nIconFile=" + std::string(kUrlIconFileLimit + 1, 'a') + "\n";
  icon = Read(longFile, &named);
  EXPECT_FALSE(named);
  EXPECT_TRUE(icon.file.empty());
  // A null pointer is refused even with a nonzero length.
  EXPECT_FALSE(ReadUrlShortcutIcon(nullptr, 10, 1252, icon));
}

}  // namespace
