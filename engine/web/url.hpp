#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Web addresses: percent-encoding of query values and the parts a request needs.
struct Url {
  std::string scheme;  // "http" or "https", lower case
  std::string host;
  int port = 0;
  std::string pathAndQuery;  // from the first '/', "/" when absent

  // Parses an absolute http(s) address; nullopt for anything else.
  static std::optional<Url> Parse(std::string_view text);
  // Percent-encodes a query value: everything but A–Z a–z 0–9 - _ . ~ becomes %XX (UTF-8 bytes).
  static std::string EscapeDataString(std::string_view value);
  // The reverse; '+' stays '+'. Malformed escapes are kept as they are.
  static std::string UnescapeDataString(std::string_view value);
  // "scheme://host:port"
  std::string origin() const;
};

}  // namespace engine
