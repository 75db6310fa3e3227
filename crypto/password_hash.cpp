/*
 * Creates and checks password hashes that carry their own parameters as text. Hash draws a salt,
 * derives the key and writes the string; Verify parses such a string, derives again with the
 * recorded salt and count, and compares. Malformed text gives false or nullopt, while an OpenSSL
 * failure throws CryptoError.
 */
#include "crypto/password_hash.hpp"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <charconv>
#include <vector>

#include "crypto/base64.hpp"
#include "crypto/crypto_error.hpp"
#include "crypto/detail/openssl.hpp"

namespace crypto {
namespace {

constexpr std::string_view kPrefix = "$pbkdf2-sha256$";
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kHashSize = 32;

struct Parsed {
  std::uint32_t iterations = 0;
  std::vector<std::uint8_t> salt;
  std::vector<std::uint8_t> hash;
};

// After the prefix, the text is cut at the first two '$' signs: "1000$salt$hash" gives the count,
// the salt and the hash.
std::optional<Parsed> Parse(std::string_view stored) {
  if (!stored.starts_with(kPrefix)) return std::nullopt;
  stored.remove_prefix(kPrefix.size());
  const std::size_t a = stored.find('$');
  if (a == std::string_view::npos) return std::nullopt;
  const std::size_t b = stored.find('$', a + 1);
  if (b == std::string_view::npos) return std::nullopt;
  Parsed p;
  const auto count = stored.substr(0, a);
  auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), p.iterations);
  // The end check refuses a count such as "1000x", and ec catches an empty field or a number too
  // large for 32 bits.
  if (ec != std::errc() || end != count.data() + count.size() || p.iterations == 0 ||
      p.iterations > PasswordHash::MaxIterations) {
    return std::nullopt;
  }
  auto salt = Base64::Decode(stored.substr(a + 1, b - a - 1));
  // Takes everything after the second '$'. A further '$' is not base64, so an extra field makes
  // the decoding fail.
  auto hash = Base64::Decode(stored.substr(b + 1));
  // The salt may be 4 to 64 bytes, wider than the 16 that Hash writes, but the hash must have
  // exactly the size Hash produces.
  if (!salt || !hash || salt->size() < 4 || salt->size() > 64 || hash->size() != kHashSize) {
    return std::nullopt;
  }
  p.salt = std::move(*salt);
  p.hash = std::move(*hash);
  return p;
}

std::vector<std::uint8_t> Derive(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                                 std::uint32_t iterations, std::size_t size) {
  std::unique_ptr<EVP_KDF, decltype(&EVP_KDF_free)> kdf(EVP_KDF_fetch(nullptr, "PBKDF2", nullptr), EVP_KDF_free);
  std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)> ctx(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr,
                                                                EVP_KDF_CTX_free);
  // A failed fetch leaves ctx null as well, so this one check covers both steps.
  if (!ctx) throw CryptoError("Failed to hash: " + detail::TakeOpensslError());
  // An empty password may have a null data pointer; this gives OpenSSL a real address with length
  // 0.
  static unsigned char empty = 0;
  char digest[] = "SHA256";
  // The parameters below hold pointers to iter and digest, not copies, so both must outlive the
  // derive call.
  unsigned int iter = iterations;
  const OSSL_PARAM params[] = {
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD,
                                        password.empty() ? &empty : const_cast<std::uint8_t*>(password.data()),
                                        password.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<std::uint8_t*>(salt.data()), salt.size()),
      OSSL_PARAM_construct_uint(OSSL_KDF_PARAM_ITER, &iter),
      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
      OSSL_PARAM_construct_end(),
  };
  std::vector<std::uint8_t> out(size);
  if (EVP_KDF_derive(ctx.get(), out.data(), out.size(), params) <= 0) {
    throw CryptoError("Failed to hash: " + detail::TakeOpensslError());
  }
  return out;
}

}  // namespace

std::string PasswordHash::Hash(std::span<const std::uint8_t> password, std::uint32_t iterations) {
  // The same limits as in Parse, so a count accepted here is also accepted when the hash is
  // verified.
  if (iterations == 0 || iterations > MaxIterations) throw CryptoError("Failed to hash: iteration count out of range");
  std::vector<std::uint8_t> salt(kSaltSize);
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
    throw CryptoError("Failed to hash: no randomness: " + detail::TakeOpensslError());
  }
  auto hash = Derive(password, salt, iterations, kHashSize);
  std::string out =
      std::string(kPrefix) + std::to_string(iterations) + "$" + Base64::Encode(salt) + "$" + Base64::Encode(hash);
  OPENSSL_cleanse(hash.data(), hash.size());
  return out;
}

bool PasswordHash::Verify(std::span<const std::uint8_t> password, std::string_view stored) {
  auto parsed = Parse(stored);
  if (!parsed) return false;
  auto computed = Derive(password, parsed->salt, parsed->iterations, parsed->hash.size());
  // Parse fixed the stored hash at 32 bytes and Derive was asked for that size, so both buffers
  // have the compared length.
  const bool same = CRYPTO_memcmp(computed.data(), parsed->hash.data(), computed.size()) == 0;
  OPENSSL_cleanse(computed.data(), computed.size());
  return same;
}

// The whole string is parsed, so a valid count beside a bad salt or hash still gives nullopt.
std::optional<std::uint32_t> PasswordHash::IterationsOf(std::string_view stored) {
  auto parsed = Parse(stored);
  if (!parsed) return std::nullopt;
  return parsed->iterations;
}

}  // namespace crypto
