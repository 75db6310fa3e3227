// Cutting a line short with an ellipsis (long names in narrow rows): it fits, keeps whole
// characters and leaves short text alone.
#include <gtest/gtest.h>

#include <string>

#include "render/text_renderer.hpp"

namespace {

TEST(TextEllipsis, ALineIsCutToItsWidthAtWholeCharacters) {
  render::TextRenderer text;
  std::string why;
  // Where text cannot be set up, the test is skipped with the reason instead of failing.
  if (!text.Init(&why)) GTEST_SKIP() << why;
  const std::string kEllipsis = "\u2026";
  struct Case {
    const char* name;
    std::string line;
    int width;
    bool cut;
  } cases[] = {
      {"fits", "Ann (Host)", 300, false},
      {"too long", "Maximilian Alexander Wolfgang von Pferd (Host)", 288, true},
      {"letters of two bytes", "ÄÖÜäöüÄÖÜäöüÄÖÜäöüÄÖÜäöüÄÖÜäöü", 150, true},
      {"narrower than one letter", "Wolfgang", 3, true},
      {"a second line is dropped", "first\nsecond", 300, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string shown(text.Ellipsize(c.line, 24, false, false, c.width));
    if (!c.cut) {
      EXPECT_EQ(shown, c.line);
      continue;
    }
    // Even at width 3, where no letter fits, the result still holds the whole ellipsis.
    ASSERT_GE(shown.size(), kEllipsis.size());
    EXPECT_EQ(shown.substr(shown.size() - kEllipsis.size()), kEllipsis);
    std::string start = shown.substr(0, shown.size() - kEllipsis.size());
    EXPECT_EQ(c.line.compare(0, start.size(), start), 0) << "not the start of the line: " << shown;
    if (!start.empty()) {
      // In UTF-8 the second and later bytes of a character look like 10xxxxxx, which the mask
      // turns into 0x80. "Ä" is C3 84: cutting between the two would make 84 the first dropped
      // byte.
      EXPECT_NE(static_cast<unsigned char>(c.line[start.size()]) & 0xC0, 0x80) << "cut inside a letter";
    }
    // At width 3 the ellipsis itself may be wider than the space, so the fit is checked only for
    // the wider cases.
    if (c.width > 20) {
      EXPECT_LE(text.MeasureWidth(shown, 24, false, false), c.width);
    }
  }
}

}  // namespace
