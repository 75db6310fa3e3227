#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace server {

// Profile pictures made from a user id, encoded as PNG.
struct SocialPicture {
  static std::vector<std::uint8_t> Make(std::string_view userId, int width, int height);
};

}  // namespace server
