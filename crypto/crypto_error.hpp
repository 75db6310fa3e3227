#pragma once
#include <stdexcept>
#include <string>

namespace crypto {

// A key that cannot be loaded or an operation OpenSSL refused. what() is a complete sentence for
// the log, e.g. "Failed to load key: the key text is empty".
class CryptoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace crypto
