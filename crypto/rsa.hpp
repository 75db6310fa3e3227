#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace crypto {

// The server's RSA public key, loaded from its XML-Signature form (an RSAKeyValue element with the
// base64 Modulus and Exponent), and RSAES-OAEP encryption with SHA-1 and MGF1-SHA-1, empty label.
// The result is as long as the modulus (512 bytes for a 4096-bit key).
//
// Loading fails with crypto::CryptoError "Failed to load key: <reason>" for a missing, malformed
// or unusable key; encryption failures throw CryptoError as well, so no request is built.
class Rsa {
 public:
  static Rsa FromXml(std::string_view keyXml);
  // A fresh key for one encryption, as the game does it for each request.
  static std::vector<std::uint8_t> Encrypt(std::span<const std::uint8_t> input, std::string_view keyXml);

  Rsa(Rsa&&) noexcept;
  Rsa& operator=(Rsa&&) noexcept;
  ~Rsa();

  std::vector<std::uint8_t> Encrypt(std::span<const std::uint8_t> input) const;
  // Modulus length in bytes, which is also the ciphertext length.
  std::size_t ModulusSize() const;
  // The longest input OAEP-SHA-1 can take with this key.
  std::size_t MaxInputSize() const { return ModulusSize() - 42; }

 private:
  struct Key;
  explicit Rsa(std::unique_ptr<Key> key);
  std::unique_ptr<Key> key_;
};

}  // namespace crypto
