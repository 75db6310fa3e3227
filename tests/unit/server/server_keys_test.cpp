#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "crypto/rsa.hpp"
#include "server/log.hpp"
#include "server/server_keys.hpp"
#include "server/server_settings.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class ServerKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_.dataDir = temp_.Path();
    settings_.keyBits = 2048;  // only the first-start path generates; keep it quick
    log_.SetStderr(false);
  }
  unsigned ModeOf(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
  }
  test_support::TempDir temp_{"keys"};
  server::ServerSettings settings_;
  server::Log log_;
};

TEST_F(ServerKeysTest, FirstStartWritesAPrivateKeyOnlyTheOwnerReadsAndTheXmlPublicKey) {
  const auto key = server::ServerKeys::LoadOrCreate(settings_, log_);
  EXPECT_EQ(ModeOf(settings_.PrivateKeyFile()), 0600u);
  const std::string xml = ReadFile(settings_.PublicKeyFile());
  EXPECT_TRUE(xml.starts_with("<RSAKeyValue><Modulus>"));
  // The game encrypts with the published file; the server decrypts with its key.
  const std::vector<std::uint8_t> secret = {'p', 'w'};
  EXPECT_EQ(key.Decrypt(crypto::Rsa::Encrypt(secret, xml)), secret);
  // A second start loads the same key.
  const auto again = server::ServerKeys::LoadOrCreate(settings_, log_);
  EXPECT_EQ(again.PublicKeyXml(), key.PublicKeyXml());
}

TEST_F(ServerKeysTest, RefusesAPrivateKeyOthersCanRead) {
  server::ServerKeys::LoadOrCreate(settings_, log_);
  ::chmod(settings_.PrivateKeyFile().c_str(), 0644);
  try {
    server::ServerKeys::LoadOrCreate(settings_, log_);
    FAIL() << "started with a readable key";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("chmod 600"), std::string::npos) << e.what();
  }
}

TEST_F(ServerKeysTest, RefusesAKeyFileThatIsNoKey) {
  server::ServerKeys::WriteFileAtomically(settings_.PrivateKeyFile(), "not a key", 0600);
  EXPECT_THROW(server::ServerKeys::LoadOrCreate(settings_, log_), std::runtime_error);
}

}  // namespace
