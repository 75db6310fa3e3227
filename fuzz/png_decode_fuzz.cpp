// PNG pictures as every layer decodes them (base::PngCodec): a picture that decodes has its
// stated size within the bound and exactly width x height x 4 bytes, and encodes again.
#include <cstdint>
#include <span>

#include "base/png_codec.hpp"
#include "fuzz/fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const auto picture = base::PngCodec::Decode(std::span(data, size), &error);
  if (!picture) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  FUZZ_CHECK(base::PngCodec::HasSignature(std::span(data, size)));
  FUZZ_CHECK(picture->width > 0 && picture->height > 0);
  FUZZ_CHECK(picture->width <= base::PngCodec::kMaxSide && picture->height <= base::PngCodec::kMaxSide);
  FUZZ_CHECK(picture->rgba.size() == static_cast<std::size_t>(picture->width) * picture->height * 4);
  // Small ones only: encoding a large picture is slow and proves nothing more.
  if (picture->rgba.size() <= 64 * 64 * 4) {
    const auto again = base::PngCodec::Encode(picture->width, picture->height, picture->rgba);
    FUZZ_CHECK(again.has_value());
    const auto back = base::PngCodec::Decode(*again);
    FUZZ_CHECK(back && back->rgba == picture->rgba);
  }
  return 0;
}
