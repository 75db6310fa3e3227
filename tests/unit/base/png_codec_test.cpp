#include <gtest/gtest.h>

#include "base/png_codec.hpp"

namespace {

TEST(PngCodec, RoundTripWithAndWithoutAlpha) {
  const std::vector<uint8_t> rgba = {255, 0, 0, 128, 0, 255, 0, 255, 0, 0, 255, 0, 9, 9, 9, 9, 1, 2, 3, 4, 5, 6, 7, 8};
  for (bool alpha : {true, false}) {
    auto png = base::PngCodec::Encode(3, 2, rgba, alpha);
    ASSERT_TRUE(png);
    EXPECT_TRUE(base::PngCodec::HasSignature(*png));
    auto back = base::PngCodec::Decode(*png);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->width, 3);
    ASSERT_EQ(back->height, 2);
    for (size_t i = 0; i < rgba.size(); ++i)
      EXPECT_EQ(back->rgba[i], i % 4 == 3 && !alpha ? 255 : rgba[i]) << "byte " << i << (alpha ? " rgba" : " rgb");
  }
}

// Bytes from the web decide nothing: a cut-off download, a text answer or a picture that claims
// to be huge are refused with a reason, before memory is set aside for them.
TEST(PngCodec, RefusesWhatIsNotAReasonablePng) {
  auto png = *base::PngCodec::Encode(1, 1, std::vector<uint8_t>{1, 2, 3, 4});
  std::vector<uint8_t> huge = png;
  // The IHDR width is at bytes 16-19; claim 100,000 pixels (the CRC then fails too, either way it is refused).
  huge[16] = 0, huge[17] = 0x01, huge[18] = 0x86, huge[19] = 0xA0;
  const std::vector<std::vector<uint8_t>> cases = {
      {}, {'<', 'h', 't', 'm', 'l', '>'}, std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2), huge};
  for (const auto& bytes : cases) {
    std::string error;
    EXPECT_FALSE(base::PngCodec::Decode(bytes, &error));
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  EXPECT_FALSE(base::PngCodec::Encode(2, 2, std::vector<uint8_t>(4), true, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
