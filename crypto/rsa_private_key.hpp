#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace crypto {

// The server's RSA key pair: generation, PEM (PKCS #8, unencrypted) load and save, export of the
// public half in the XML form the game reads, and RSAES-OAEP (SHA-1, MGF1-SHA-1) decryption.
// Decrypt is safe to call from several threads at once.
class RsaPrivateKey {
 public:
  static RsaPrivateKey Generate(int bits);
  // Throws CryptoError "Failed to load key: ..." for text that is not an RSA private key.
  static RsaPrivateKey FromPem(std::string_view pem);

  RsaPrivateKey(RsaPrivateKey&&) noexcept;
  RsaPrivateKey& operator=(RsaPrivateKey&&) noexcept;
  ~RsaPrivateKey();

  // Secret: write it only to a file of mode 0600.
  std::string ToPem() const;
  std::string PublicKeyXml() const;
  // Nothing on any failure; the caller learns no more than that (no padding oracle).
  std::optional<std::vector<std::uint8_t>> Decrypt(std::span<const std::uint8_t> ciphertext) const;
  int Bits() const;
  std::size_t ModulusSize() const;

 private:
  struct Key;
  explicit RsaPrivateKey(std::unique_ptr<Key> key);
  std::unique_ptr<Key> key_;
};

}  // namespace crypto
