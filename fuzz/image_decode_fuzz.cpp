// Pictures the client loads (engine::ImageCodec: PNG and JPEG told apart by their signatures):
// a picture that decodes is within the size bound and holds width x height x 4 bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/graphics/image_codec.hpp"
#include "fuzz/fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const auto texture = engine::ImageCodec::Decode(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  if (!texture) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  FUZZ_CHECK(texture->width() > 0 && texture->height() > 0);
  FUZZ_CHECK(texture->width() <= engine::ImageCodec::kMaxSide && texture->height() <= engine::ImageCodec::kMaxSide);
  FUZZ_CHECK(texture->pixels().size() == static_cast<std::size_t>(texture->width()) * texture->height() * 4);
  return 0;
}
