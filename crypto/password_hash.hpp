#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace crypto {

// Salted slow password hash: PBKDF2-HMAC-SHA256 with a 16-byte random salt and a 32-byte result,
// stored self-describing as
//   $pbkdf2-sha256$<iterations>$<base64 salt>$<base64 hash>
// so verification uses the parameters the hash was made with. 600,000 iterations is the current
// recommendation; tests pass a small count.
class PasswordHash {
 public:
  static constexpr std::uint32_t DefaultIterations = 600000;
  // Stored hashes claiming more iterations than this are refused (a corrupt entry must not stall
  // the server).
  static constexpr std::uint32_t MaxIterations = 100000000;

  static std::string Hash(std::span<const std::uint8_t> password, std::uint32_t iterations = DefaultIterations);
  // Constant-time comparison; false for a wrong password and for a malformed stored hash.
  static bool Verify(std::span<const std::uint8_t> password, std::string_view stored);
  // Iterations recorded in a stored hash; nullopt if it is malformed.
  static std::optional<std::uint32_t> IterationsOf(std::string_view stored);
};

}  // namespace crypto
