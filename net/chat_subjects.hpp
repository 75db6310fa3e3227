#pragma once
#include <cstdint>

namespace net {

// Chat subjects. They have no plug-in number; nothing in the game sends or handles them.
struct ChatSubjects {
  static constexpr std::uint16_t PrivateMessage = 0;
  static constexpr std::uint16_t SuccessfulPrivateMessage = 1;
  static constexpr std::uint16_t RoomMessage = 2;
  static constexpr std::uint16_t GroupMessage = 3;
  static constexpr std::uint16_t MessageFailed = 4;
  static constexpr std::uint16_t JoinGroup = 5;
  static constexpr std::uint16_t JoinGroupFailed = 6;
  static constexpr std::uint16_t LeaveGroup = 7;
  static constexpr std::uint16_t LeaveGroupFailed = 8;
  static constexpr std::uint16_t GetActiveGroups = 9;
  static constexpr std::uint16_t GetActiveGroupsFailed = 10;
};

}  // namespace net
