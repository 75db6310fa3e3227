#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace server {

// The promotion picture of an app, made from its id: a sky, hills and a horse on a track in the
// app's own colours, encoded as JPEG.
struct PromotionPicture {
  static std::vector<std::uint8_t> Make(std::string_view appId, int width, int height);
};

}  // namespace server
