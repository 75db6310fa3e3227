/*
 * Numbers the friend messages upward from the plug-in's base, which keeps them clear of the login
 * tags. Client and server must be built with the same values, since a tag is all that tells one
 * kind of message from another.
 */
#pragma once
#include <cstdint>

#include "net/tags.hpp"

namespace net {

// Finished tag values of the friend plug-in (256-511).
struct FriendSubjects {
  // With a base of 256, AcceptRequestFailed, for example, is 256 + 5 = 261.
  static constexpr std::uint16_t Shift = Tags::Friends * Tags::TagsPerPlugin;
  static constexpr std::uint16_t FriendRequest = Shift + 0;          // both
  static constexpr std::uint16_t RequestFailed = Shift + 1;          // S->C
  static constexpr std::uint16_t RequestSuccess = Shift + 2;         // S->C
  static constexpr std::uint16_t AcceptRequest = Shift + 3;          // C->S
  static constexpr std::uint16_t AcceptRequestSuccess = Shift + 4;   // S->C
  static constexpr std::uint16_t AcceptRequestFailed = Shift + 5;    // S->C
  static constexpr std::uint16_t DeclineRequest = Shift + 6;         // C->S
  static constexpr std::uint16_t DeclineRequestSuccess = Shift + 7;  // S->C
  static constexpr std::uint16_t DeclineRequestFailed = Shift + 8;   // S->C
  static constexpr std::uint16_t RemoveFriend = Shift + 9;           // C->S
  static constexpr std::uint16_t RemoveFriendSuccess = Shift + 10;   // S->C
  static constexpr std::uint16_t RemoveFriendFailed = Shift + 11;    // S->C
  // Used in both directions, so who sent it tells a request from an answer; only failure has a
  // separate tag.
  static constexpr std::uint16_t GetAllFriends = Shift + 12;         // both
  static constexpr std::uint16_t GetAllFriendsFailed = Shift + 13;   // S->C
  static constexpr std::uint16_t FriendLoggedIn = Shift + 14;        // S->C
  static constexpr std::uint16_t FriendLoggedOut = Shift + 15;       // S->C
  static constexpr std::uint16_t AddMyFriends = Shift + 16;          // C->S
  static constexpr std::uint16_t GetOnlineFriends = Shift + 17;      // both
  // Add further tags after this offset; shifting an existing one changes its meaning for peers
  // already built.
  static constexpr std::uint16_t AddFriendSucessfully = Shift + 18;  // S->C
};

}  // namespace net
