/*
 * Checks when the bytes of an HTML page count as loading a script or style file of its own. Quoted
 * src and href values decide it by their ending, while remote addresses, data URLs and pages saved
 * by a browser do not count. The later tests fix how far into a page the search goes and how short
 * a match may be.
 */
#include "Drawer/core/html_assets.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool Loads(const std::string& page) {
  return HtmlBufferLoadsLocalAssets(reinterpret_cast<const uint8_t*>(page.data()), page.size());
}

TEST(HtmlAssets, DecidesRealPagesFromSavedOrPlainOnes) {
  struct Case {
    std::string page;
    bool loads;
  } cases[] = {
      {"<script src=\"app.js\"></script>", true},
      {"<LINK HREF='Style.CSS'>", true},
      {"<script src=\"lib.mjs\">", true},
      {"<script src=\"http://cdn.example/app.js\">", false},
      {"<script src=\"https://cdn.example/app.js\">", false},
      {"<script src=\"//cdn.example/app.js\">", false},
      {"<img src=\"data:text/js;base64,.js\">", false},
      {"<!-- saved from url=(0014)about:internet --><link href=\"style.css\">", false},
      {"<link href=\"page_files/style.css\">", false},
      {"<script src=\".js\">", false},  // nothing before the suffix
      {"<script src=\"" + std::string(298, 'a') + ".js\">", false},  // a value of 301 characters
      {"<script src=\"" + std::string(297, 'a') + ".js\">", true},   // 300 is still taken
      {"<script src=\"a.js", false},  // no closing quote
      {"a.js\"", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Loads(c.page), c.loads) << c.page.substr(0, 80);
}

TEST(HtmlAssets, OnlyTheFirst16KiBAreRead) {
  std::string page(kHtmlSniffBytes, ' ');
  // The blanks fill the whole limit, so the tag starts at the first byte that is not read.
  EXPECT_FALSE(Loads(page + "<script src=\"app.js\">"));
  // A page longer than the limit is still searched up to it, not refused.
  EXPECT_TRUE(Loads(std::string(100, ' ') + "<script src=\"app.js\">" + page));
}

TEST(HtmlAssets, ShortestPagesAroundTheFirstMatch) {
  // An opener, a value longer than its suffix and the closing quote take at least 10 bytes.
  struct Case {
    // src="a.js" is exactly 10 bytes. The same length with a different closing quote must fail, so
    // length alone is not enough.
    std::string page;
    bool loads;
  } cases[] = {
      {"src=\"a.js\"", true},   {"src='a.js'", true},  {"href='a.css'", true},
      {"src=\"a.js", false},     {"src=\".js\"", false}, {"src=\"x", false},
      {"src=\"a.j\"", false},   {"src=\"a.js'", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Loads(c.page), c.loads) << c.page;
}

}  // namespace
