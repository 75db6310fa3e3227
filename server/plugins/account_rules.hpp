#pragma once
#include <string>
#include <string_view>

#include "server/store/account.hpp"

namespace server {

// What a new account's fields must look like, and how the kind of account is told from the
// create request (which carries no kind): a Facebook id other than the "notfb" marker makes a
// Facebook-linked account, whose user name is that id; otherwise a "Guest" name followed by
// digits is a guest account and anything else a personal one.
struct AccountRules {
  static constexpr std::size_t MaxUserNameChars = 40;
  static constexpr std::size_t MaxDisplayNameChars = 64;
  static constexpr std::size_t MaxFbIdChars = 64;
  static constexpr std::size_t MaxPasswordBytes = 256;

  // ASCII lower case, as SQLite's NOCASE compares.
  static std::string FoldCase(std::string_view text);
  static bool SameName(std::string_view a, std::string_view b) { return FoldCase(a) == FoldCase(b); }
  // "notfb" / "notFb" (any ASCII case) or empty: no Facebook link.
  static bool IsNoFacebookMarker(std::string_view fbId);

  static AccountKind KindOf(std::string_view userName, std::string_view fbId);
  // Empty when the request may create an account; otherwise why not (for the log).
  static std::string CheckNewAccount(std::string_view userName, std::string_view fbId, std::string_view displayName);
  // Empty when `text` is UTF-8 without characters that hide, reorder the text around them or
  // control the terminal (zero-width characters, direction marks, embeddings, overrides and
  // isolates, control codes); otherwise what was found. Letters of every script pass.
  static std::string CheckCharacters(std::string_view text);
  static std::string CheckPassword(std::size_t bytes);
};

}  // namespace server
