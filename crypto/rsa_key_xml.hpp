#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crypto {

// The XML-Signature form of an RSA public key:
//   <RSAKeyValue><Modulus>base64</Modulus><Exponent>base64</Exponent></RSAKeyValue>
// Big-endian unsigned integers, base64 encoded. Element names may carry a namespace prefix.
struct RsaKeyXml {
  struct Parts {
    std::vector<std::uint8_t> modulus;
    std::vector<std::uint8_t> exponent;
  };
  // On failure returns nullopt and a short reason in `error`.
  static std::optional<Parts> Parse(std::string_view xml, std::string& error);
  static std::string Format(const Parts& parts);
};

}  // namespace crypto
