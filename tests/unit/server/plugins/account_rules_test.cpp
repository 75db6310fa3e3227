/*
 * Checks the rules that sort and vet accounts as they are created. KindOf reads the kind from the
 * name and the Facebook id together, while the Check functions answer with a text that is empty
 * when the input is accepted and says something otherwise. CheckNewAccount applies the character
 * rules to both the name and the display name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/plugins/account_rules.hpp"

namespace {

using server::AccountKind;
using server::AccountRules;

TEST(AccountRules, TellsTheKindFromTheCreateRequest) {
  struct Case {
    const char* name;
    const char* fbId;
    AccountKind kind;
  };
  // A guest name needs digits after "Guest", so the bare word and "GuestStar" are personal. The
  // marker "notfb" is accepted in either spelling, and a Facebook account has its id as its name.
  const std::vector<Case> cases = {
      {"Guest1234567", "notfb", AccountKind::Guest}, {"Guest205000", "notFb", AccountKind::Guest},
      {"Guest", "notfb", AccountKind::Personal},     {"GuestStar", "notfb", AccountKind::Personal},
      {"alice", "notfb", AccountKind::Personal},     {"10203040", "10203040", AccountKind::Facebook},
  };
  for (const auto& c : cases) EXPECT_EQ(AccountRules::KindOf(c.name, c.fbId), c.kind) << c.name;
}

TEST(AccountRules, ChecksNewAccounts) {
  struct Case {
    std::string name, fbId, display;
    bool ok;
  };
  // The last case has a name equal to its id, like a linked account, and is still refused because
  // that id is not made of digits alone. The 41 and 65 character texts test the length limits of
  // name and display name.
  const std::vector<Case> cases = {
      {"alice", "notfb", "alice", true},
      {"Guest1234567", "notfb", "Guest1234567", true},
      {"10203040", "10203040", "Ali Ce", true},
      {"", "notfb", "x", false},
      {"1alice", "notfb", "x", false},    // digits first are kept for Facebook ids
      {"10203040", "99999", "x", false},  // a linked account is named by its id
      {" alice", "notfb", "x", false},
      {"ali\nce", "notfb", "x", false},
      {std::string(41, 'a'), "notfb", "x", false},
      {"alice", "notfb", std::string(65, 'a'), false},
      {"1; DROP", "1; DROP", "x", false},  // not an id
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AccountRules::CheckNewAccount(c.name, c.fbId, c.display).empty(), c.ok) << c.name;
  }
  EXPECT_FALSE(AccountRules::CheckPassword(0).empty());
  EXPECT_TRUE(AccountRules::CheckPassword(8).empty());
}

TEST(AccountRules, RefusesCharactersThatHideOrReorderText) {
  const std::vector<std::string> allowed = {
      "Zoë", "Ærøskøbing", "Ἀθηνᾶ", "Москва", "東京", "مريم", "हिन्दी", "🐎 rider",
  };
  for (const auto& name : allowed) EXPECT_EQ(AccountRules::CheckCharacters(name), "") << name;
  // The byte sequences at the end are invalid UTF-8 apart from DEL and the C1 control. Literals
  // are split before "ce" because those letters are hex digits and would join the escape.
  const std::vector<std::string> refused = {
      "ali\u200bce",        // zero-width space
      "ali\u200dce",        // zero-width joiner
      "\ufeffalice",        // zero-width no-break space
      "ali\u00adce",        // soft hyphen
      "\u202eecila",        // right-to-left override
      "ali\u202bce\u202c",  // embedding
      "ali\u2067ce\u2069",  // isolate
      "ali\u200fce",        // right-to-left mark
      "ali\x7f",
      "ali\xc2\x85"
      "ce",               // DEL, a C1 control
      "ali\xc0\x8a",      // an overlong newline
      "ali\xe2\x80",      // cut short
      "ali\xed\xa0\x80",  // a surrogate
      "ali\xff"
      "ce",
  };
  for (const auto& name : refused) {
    EXPECT_NE(AccountRules::CheckCharacters(name), "") << name;
    EXPECT_NE(AccountRules::CheckNewAccount(name, "notfb", "x"), "") << name;
    EXPECT_NE(AccountRules::CheckNewAccount("alice", "notfb", name), "") << name;
  }
}

TEST(AccountRules, ComparesNamesLikeTheStore) {
  EXPECT_TRUE(AccountRules::SameName("Alice", "aLICE"));
  EXPECT_FALSE(AccountRules::SameName("Alice", "Alicia"));
}

}  // namespace
