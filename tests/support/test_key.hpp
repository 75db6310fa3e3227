#pragma once
// The shared RSA-4096 test key in tests/data (generating one takes seconds): as PEM, as the private
// key and as the public key's XML form that clients encrypt passwords with.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/rsa_private_key.hpp"

namespace testing_support {

// The source folder: GALLOPRA_SOURCE_DIR, or the folder the tests were built from.
std::filesystem::path SourceDir();
const std::string& TestKeyPem();
const crypto::RsaPrivateKey& TestKey();
const std::string& TestKeyXml();
// `password` encrypted with the test key, as a client sends it.
std::vector<std::uint8_t> Encrypt(std::string_view password);

}  // namespace testing_support
