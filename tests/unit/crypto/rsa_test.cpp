#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "crypto/base64.hpp"
#include "crypto/crypto_error.hpp"
#include "crypto/rsa.hpp"
#include "crypto/rsa_key_xml.hpp"
#include "crypto/rsa_private_key.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/test_key.hpp"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

using testing_support::SourceDir;
using testing_support::TestKey;

Bytes ToBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Runs the openssl command-line tool, an implementation independent of our code, to decrypt.
std::string DecryptWithOpensslTool(const Bytes& ciphertext) {
  const test_support::TempDir dir("rsa");
  {
    std::ofstream(dir / "in.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(ciphertext.data()), static_cast<std::streamsize>(ciphertext.size()));
  }
  const fs::path key = SourceDir() / "tests/data/test_rsa4096_key.pem";
  const pid_t pid = fork();
  if (pid == 0) {
    execlp("openssl", "openssl", "pkeyutl", "-decrypt", "-inkey", key.c_str(), "-pkeyopt", "rsa_padding_mode:oaep",
           "-pkeyopt", "rsa_oaep_md:sha1", "-pkeyopt", "rsa_mgf1_md:sha1", "-in", (dir / "in.bin").c_str(), "-out",
           (dir / "out.bin").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::string out = ReadFile(dir / "out.bin");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<openssl pkeyutl failed>";
  return out;
}

TEST(Rsa, CiphertextDecryptsWithTheOpensslToolAndWithTheServerKey) {
  const std::string xml = TestKey().PublicKeyXml();
  for (std::string password : {"guest-password", "", "p\xC3\xA4sswort"}) {
    const Bytes ciphertext = crypto::Rsa::Encrypt(ToBytes(password), xml);
    EXPECT_EQ(ciphertext.size(), 512u) << "a 4096-bit key gives 512 bytes";
    EXPECT_EQ(DecryptWithOpensslTool(ciphertext), password);
    auto plain = TestKey().Decrypt(ciphertext);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(std::string(plain->begin(), plain->end()), password);
  }
}

TEST(Rsa, EncryptionIsRandomised) {
  const auto key = crypto::Rsa::FromXml(TestKey().PublicKeyXml());
  EXPECT_NE(key.Encrypt(ToBytes("same")), key.Encrypt(ToBytes("same")));
  EXPECT_EQ(key.ModulusSize(), 512u);
}

TEST(Rsa, ReadsTheXmlFormWithPrefixesWhitespaceAndDeclaration) {
  std::string error;
  auto parts = crypto::RsaKeyXml::Parse(TestKey().PublicKeyXml(), error);
  ASSERT_TRUE(parts) << error;
  const std::string modulus = crypto::Base64::Encode(parts->modulus);
  const std::string wrapped =
      "<?xml version=\"1.0\"?>\n<ds:RSAKeyValue xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\">\n"
      "  <ds:Modulus>" +
      modulus.substr(0, 100) + "\n  " + modulus.substr(100) +
      "</ds:Modulus>\n  <ds:Exponent>AQAB</ds:Exponent>\n</ds:RSAKeyValue>\n";
  const auto key = crypto::Rsa::FromXml(wrapped);
  auto plain = TestKey().Decrypt(key.Encrypt(ToBytes("x")));
  ASSERT_TRUE(plain);
  EXPECT_EQ(*plain, ToBytes("x"));
}

TEST(Rsa, AMissingOrMalformedKeyFailsToLoad) {
  std::string error;
  const auto parts = *crypto::RsaKeyXml::Parse(TestKey().PublicKeyXml(), error);
  const std::string modulus = crypto::Base64::Encode(parts.modulus);
  struct Case {
    const char* name;
    std::string xml;
  };
  const std::vector<Case> cases = {
      {"empty text", ""},
      {"not XML", "hello"},
      {"no exponent", "<RSAKeyValue><Modulus>" + modulus + "</Modulus></RSAKeyValue>"},
      {"no modulus", "<RSAKeyValue><Exponent>AQAB</Exponent></RSAKeyValue>"},
      {"bad base64", "<RSAKeyValue><Modulus>!!!!</Modulus><Exponent>AQAB</Exponent></RSAKeyValue>"},
      {"tiny modulus", "<RSAKeyValue><Modulus>AQAB</Modulus><Exponent>AQAB</Exponent></RSAKeyValue>"},
      {"even exponent", "<RSAKeyValue><Modulus>" + modulus + "</Modulus><Exponent>AQAC</Exponent></RSAKeyValue>"},
      {"unclosed element", "<RSAKeyValue><Modulus>" + modulus},
  };
  for (const auto& c : cases) {
    try {
      crypto::Rsa::Encrypt(ToBytes("pw"), c.xml);
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const crypto::CryptoError& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with("Failed to load key: ")) << c.name << ": " << e.what();
    }
  }
}

TEST(Rsa, RefusesInputLongerThanOaepAllows) {
  const auto key = crypto::Rsa::FromXml(TestKey().PublicKeyXml());
  EXPECT_NO_THROW(key.Encrypt(Bytes(key.MaxInputSize(), 'a')));
  EXPECT_THROW(key.Encrypt(Bytes(key.MaxInputSize() + 1, 'a')), crypto::CryptoError);
}

TEST(RsaPrivateKey, DecryptGivesNothingForForeignOrDamagedCiphertext) {
  const Bytes good = crypto::Rsa::Encrypt(ToBytes("secret"), TestKey().PublicKeyXml());
  Bytes flipped = good;
  flipped[100] ^= 1;
  EXPECT_FALSE(TestKey().Decrypt(flipped));
  EXPECT_FALSE(TestKey().Decrypt(Bytes(512, 0)));
  EXPECT_FALSE(TestKey().Decrypt(Bytes(10, 1)));
  EXPECT_FALSE(TestKey().Decrypt({}));
}

TEST(RsaPrivateKey, PemRoundTripKeepsTheKey) {
  const auto again = crypto::RsaPrivateKey::FromPem(TestKey().ToPem());
  EXPECT_EQ(again.PublicKeyXml(), TestKey().PublicKeyXml());
  EXPECT_EQ(again.Bits(), 4096);
  EXPECT_THROW(crypto::RsaPrivateKey::FromPem("-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n"),
               crypto::CryptoError);
  EXPECT_THROW(crypto::RsaPrivateKey::FromPem(""), crypto::CryptoError);
}

TEST(Base64, EncodesAndDecodesStrictly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}};
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(crypto::Base64::Encode(ToBytes(plain)), encoded);
    EXPECT_EQ(crypto::Base64::Decode(encoded), ToBytes(plain));
  }
  for (const char* bad : {"Zg=", "Z===", "Zg==Zg==", "Zm9v!", "=Zm9"}) EXPECT_FALSE(crypto::Base64::Decode(bad)) << bad;
  EXPECT_EQ(crypto::Base64::Decode(" Zm\n9v "), ToBytes("foo"));
}

}  // namespace
