#pragma once
#include <cstdint>

namespace net {

// Plug-in numbers. A message tag is plug-in number * TagsPerPlugin + subject index, so the server
// routes a message by tag / TagsPerPlugin.
struct Tags {
  static constexpr std::uint16_t TagsPerPlugin = 256;
  static constexpr std::uint8_t Login = 0;    // login subjects
  static constexpr std::uint8_t Friends = 1;  // friend subjects
  static constexpr std::uint8_t Room = 2;     // room subjects
  static constexpr std::uint8_t Racing = 3;   // race subjects
};

}  // namespace net
