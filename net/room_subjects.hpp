/*
 * Numbers the room messages by adding a fixed offset to the plug-in's base, so one 16-bit tag
 * identifies both plug-in and message. Both ends must agree on these values, so renumbering one
 * breaks peers built with the old number.
 */
#pragma once
#include <cstdint>

#include "net/tags.hpp"

namespace net {

// Finished tag values of the room plug-in (512-767).
struct RoomSubjects {
  // The base is 512 by the range above, which makes Join 513 and KickPlayer 528. Offsets must stay
  // below TagsPerPlugin, or they run into the next plug-in's range.
  static constexpr std::uint16_t Shift = Tags::Room * Tags::TagsPerPlugin;
  static constexpr std::uint16_t Create = Shift + 0;              // C->S
  static constexpr std::uint16_t Join = Shift + 1;                // C->S
  static constexpr std::uint16_t Leave = Shift + 2;               // C->S
  static constexpr std::uint16_t GetOpenRooms = Shift + 3;        // both
  static constexpr std::uint16_t GetOpenRoomsFailed = Shift + 4;  // S->C
  static constexpr std::uint16_t CreateFailed = Shift + 5;        // S->C
  static constexpr std::uint16_t CreateSuccess = Shift + 6;       // S->C
  static constexpr std::uint16_t JoinFailed = Shift + 7;          // S->C
  static constexpr std::uint16_t JoinSuccess = Shift + 8;         // S->C
  static constexpr std::uint16_t PlayerJoined = Shift + 9;        // S->C
  static constexpr std::uint16_t LeaveSuccess = Shift + 10;       // S->C
  static constexpr std::uint16_t PlayerLeft = Shift + 11;         // S->C
  static constexpr std::uint16_t StartGame = Shift + 12;          // C->S
  static constexpr std::uint16_t StartGameSuccess = Shift + 13;   // S->C
  static constexpr std::uint16_t StartGameFailed = Shift + 14;    // S->C
  static constexpr std::uint16_t PingSend = Shift + 15;           // both
  // The highest offset in use; a new tag can take 17 without moving the others.
  static constexpr std::uint16_t KickPlayer = Shift + 16;         // C->S
};

}  // namespace net
