#pragma once
#include <cstdint>

#include "net/tags.hpp"

namespace net {

// Finished tag values of the login plug-in (0-255).
struct LoginSubjects {
  static constexpr std::uint16_t Shift = Tags::Login * Tags::TagsPerPlugin;
  static constexpr std::uint16_t LoginUser = Shift + 0;             // C->S
  static constexpr std::uint16_t LogoutUser = Shift + 1;            // C->S
  static constexpr std::uint16_t AddUser = Shift + 2;               // C->S
  static constexpr std::uint16_t LoginSuccess = Shift + 3;          // S->C
  static constexpr std::uint16_t LoginFailed = Shift + 4;           // S->C
  static constexpr std::uint16_t LogoutSuccess = Shift + 5;         // S->C
  static constexpr std::uint16_t AddUserSuccess = Shift + 6;        // S->C
  static constexpr std::uint16_t AddUserFailed = Shift + 7;         // S->C
  static constexpr std::uint16_t UpdateCash = Shift + 8;            // C->S
  static constexpr std::uint16_t FbLinkerUser = Shift + 9;          // S->C
  static constexpr std::uint16_t LoginSuccessAlready = Shift + 10;  // S->C
  // The horses an account has bought, kept by the server so that they follow the account.
  static constexpr std::uint16_t GetMyHorses = Shift + 11;        // both
  static constexpr std::uint16_t GetMyHorsesFailed = Shift + 12;  // S->C
  static constexpr std::uint16_t BuyHorse = Shift + 13;           // C->S
  static constexpr std::uint16_t BuyHorseSuccess = Shift + 14;    // S->C
  static constexpr std::uint16_t BuyHorseFailed = Shift + 15;     // S->C
};

}  // namespace net
