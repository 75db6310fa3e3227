#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/component.hpp"

namespace game {

// Holds the server's public key (the text resource "PublicKey", an XML-Signature RSAKeyValue) and
// encrypts passwords with it before they go into a request. The key is shared by the client world;
// it is absent until an Rsa component has woken and found a usable key.
class Rsa : public engine::Component {
 public:
  static const std::optional<std::string>& Key();

  // RSAES-OAEP (SHA-1, MGF1-SHA-1, empty label) with a fresh key object per call; the result is as
  // long as the modulus. Throws crypto::CryptoError when there is no key or it cannot be used.
  static std::vector<uint8_t> Encrypt(std::span<const uint8_t> input);

  // Loads "PublicKey". A missing or unusable key is logged as "Failed to load key: ..." and leaves
  // Key as it was.
  void Awake() override;
};

}  // namespace game
