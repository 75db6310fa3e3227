#pragma once
#include <cstdint>

namespace net {

// The one-byte codes of the failure replies, named once for the server that sends them and the
// client that reads them.

// LoginFailed.
struct LoginFailedCodes {
  static constexpr std::uint8_t Malformed = 0;
  static constexpr std::uint8_t UnknownNameOrPassword = 1;
  static constexpr std::uint8_t ServerError = 2;  // also: too many failed sign-ins, workers busy
  static constexpr std::uint8_t AlreadySignedIn = 3;
};

// AddUserFailed.
struct AddUserFailedCodes {
  static constexpr std::uint8_t Malformed = 0;
  static constexpr std::uint8_t NameTaken = 1;
  static constexpr std::uint8_t ServerError = 2;
  static constexpr std::uint8_t FbIdLinked = 5;
  // The user name holds a character that hides or reorders text, or a control code.
  static constexpr std::uint8_t NameNotAllowed = 6;
};

// CreateFailed, JoinFailed and StartGameFailed.
struct RoomFailedCodes {
  static constexpr std::uint8_t Malformed = 0;      // unreadable payload, bad name or mode
  static constexpr std::uint8_t NotSignedIn = 1;    // the client goes back to sign-in
  static constexpr std::uint8_t AlreadyInRoom = 2;  // Create, Join
  static constexpr std::uint8_t NotHost = 2;        // StartGame: not the host of that room (or not in it)
  static constexpr std::uint8_t RoomGone = 3;  // Join: no such room, full, closed to joins, or its race has started
};

// RequestFailed, AcceptRequestFailed, DeclineRequestFailed, RemoveFriendFailed and
// GetAllFriendsFailed (codes 3 and 4 only in RequestFailed).
struct FriendFailedCodes {
  static constexpr std::uint8_t Malformed = 0;    // also: no such open request, not friends, oneself
  static constexpr std::uint8_t NotSignedIn = 1;  // the client goes back to sign-in
  static constexpr std::uint8_t DatabaseError = 2;
  static constexpr std::uint8_t NoSuchPlayer = 3;  // nobody signed in has that player id
  static constexpr std::uint8_t AlreadyAsked = 4;  // friends already, a request open either way, or a limit reached
};

// GetMyHorsesFailed and BuyHorseFailed.
struct HorseFailedCodes {
  static constexpr std::uint8_t Malformed = 0;    // unreadable payload, or not a horse of the shop
  static constexpr std::uint8_t NotSignedIn = 1;  // the client goes back to sign-in
  static constexpr std::uint8_t ServerError = 2;  // storage error
  static constexpr std::uint8_t CannotPay = 3;    // BuyHorse: the account's purse is below the price
};

}  // namespace net
