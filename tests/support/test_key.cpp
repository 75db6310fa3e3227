/*
 * Loads the test key once per process and derives each form from the one before: PEM text, private
 * key, public XML, then encrypted passwords. The key accessors return references to function-local
 * statics, built on first use and kept until the process exits.
 */
#include "tests/support/test_key.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "crypto/rsa.hpp"

namespace testing_support {

namespace fs = std::filesystem;

fs::path SourceDir() {
  const char* dir = std::getenv("GALLOPRA_SOURCE_DIR");
  return dir ? fs::path(dir) : fs::path(GALLOPRA_TEST_SOURCE_DIR);
}

const std::string& TestKeyPem() {
  static const std::string pem = [] {
    // A file that cannot be opened leaves the text empty here, without an error.
    std::ifstream in(SourceDir() / "tests/data/test_rsa4096_key.pem", std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }();
  return pem;
}

const crypto::RsaPrivateKey& TestKey() {
  static const crypto::RsaPrivateKey key = crypto::RsaPrivateKey::FromPem(TestKeyPem());
  return key;
}

const std::string& TestKeyXml() {
  static const std::string xml = TestKey().PublicKeyXml();
  return xml;
}

std::vector<std::uint8_t> Encrypt(std::string_view password) {
  return crypto::Rsa::Encrypt(std::vector<std::uint8_t>(password.begin(), password.end()), TestKeyXml());
}

}  // namespace testing_support
