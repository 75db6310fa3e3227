#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/password_hash.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
Bytes ToBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

constexpr std::uint32_t kCheap = 1000;

TEST(PasswordHash, VerifiesOnlyTheRightPassword) {
  const std::string stored = crypto::PasswordHash::Hash(ToBytes("correct horse"), kCheap);
  EXPECT_TRUE(crypto::PasswordHash::Verify(ToBytes("correct horse"), stored));
  EXPECT_FALSE(crypto::PasswordHash::Verify(ToBytes("correct horsE"), stored));
  EXPECT_FALSE(crypto::PasswordHash::Verify(ToBytes(""), stored));
}

TEST(PasswordHash, IsSaltedAndSelfDescribing) {
  const std::string a = crypto::PasswordHash::Hash(ToBytes("pw"), kCheap);
  const std::string b = crypto::PasswordHash::Hash(ToBytes("pw"), 1001);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a.starts_with("$pbkdf2-sha256$1000$"));
  EXPECT_EQ(crypto::PasswordHash::IterationsOf(a), 1000u);
  // Verification takes the count from the stored hash, not from the current setting.
  EXPECT_TRUE(crypto::PasswordHash::Verify(ToBytes("pw"), b));
  // A password long enough that base64 cannot spell it by chance (a two-letter one sometimes did).
  const std::string plain = "correct-horse-battery";
  EXPECT_EQ(crypto::PasswordHash::Hash(ToBytes(plain), kCheap).find(plain), std::string::npos);
}

TEST(PasswordHash, MatchesAKnownPbkdf2Vector) {
  // PBKDF2-HMAC-SHA256("password", "salt", 1 iteration, 32 bytes), RFC 7914 section 11 style
  // vector: 120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b.
  const std::string stored = "$pbkdf2-sha256$1$c2FsdA==$Eg+2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs=";
  EXPECT_TRUE(crypto::PasswordHash::Verify(ToBytes("password"), stored));
}

TEST(PasswordHash, RefusesMalformedStoredHashes) {
  const std::string good = crypto::PasswordHash::Hash(ToBytes("pw"), kCheap);
  const std::vector<std::string> bad = {
      "",
      "pw",
      "$pbkdf2-sha256$",
      "$pbkdf2-sha256$0$c2FsdHNhbHQ=$Eg+2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs=",
      "$pbkdf2-sha256$999999999999$c2FsdHNhbHQ=$Eg+2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs=",
      "$pbkdf2-sha1$1000$c2FsdHNhbHQ=$Eg+2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs=",
      "$pbkdf2-sha256$1000$!!$Eg+2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs="};
  for (const auto& s : bad) {
    EXPECT_FALSE(crypto::PasswordHash::Verify(ToBytes("pw"), s)) << s;
    EXPECT_FALSE(crypto::PasswordHash::IterationsOf(s).has_value()) << s;
  }
  // A cut-off hash is a PBKDF2 result of a shorter length, whose prefix matches: it must not count.
  EXPECT_FALSE(crypto::PasswordHash::Verify(ToBytes("pw"), good.substr(0, good.size() - 8)));
  EXPECT_FALSE(crypto::PasswordHash::IterationsOf(good.substr(0, good.size() - 8)));
}

}  // namespace
