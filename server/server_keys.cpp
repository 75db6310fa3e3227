#include "server/server_keys.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/file_io.hpp"
#include "crypto/crypto_error.hpp"
#include "server/log.hpp"
#include "server/server_settings.hpp"

namespace server {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  auto text = base::ReadWholeFile(path.string());
  if (!text) throw std::runtime_error("Cannot read " + path.string() + ": " + std::strerror(errno));
  return std::move(*text);
}

}  // namespace

void ServerKeys::WriteFileAtomically(const std::filesystem::path& path, const std::string& content, unsigned mode) {
  if (auto error = base::WriteFileAtomically(path.string(), content, mode)) throw std::runtime_error(*error);
}

crypto::RsaPrivateKey ServerKeys::LoadOrCreate(const ServerSettings& settings, Log& log) {
  const auto keyFile = settings.PrivateKeyFile();
  struct stat st {};
  if (::stat(keyFile.c_str(), &st) != 0) {
    log.Info("No key pair in " + settings.dataDir.string() + " yet: making a " + std::to_string(settings.keyBits) +
             "-bit RSA key pair (this takes a few seconds)");
    auto key = crypto::RsaPrivateKey::Generate(settings.keyBits);
    WriteFileAtomically(keyFile, key.ToPem(), 0600);
    WriteFileAtomically(settings.PublicKeyFile(), key.PublicKeyXml() + "\n", 0644);
    log.Info("Wrote " + keyFile.string() + " (mode 0600) and " + settings.PublicKeyFile().string());
    return key;
  }
  if (!S_ISREG(st.st_mode)) throw std::runtime_error("The private key " + keyFile.string() + " is not a regular file");
  if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    throw std::runtime_error("The private key " + keyFile.string() + " can be read by group or others (mode " + mode +
                             "); run: chmod 600 " + keyFile.string());
  }
  if (st.st_uid != ::geteuid()) {
    throw std::runtime_error("The private key " + keyFile.string() + " belongs to another user");
  }
  try {
    auto key = crypto::RsaPrivateKey::FromPem(ReadFile(keyFile));
    const std::string xml = key.PublicKeyXml() + "\n";
    std::error_code ec;
    if (!std::filesystem::exists(settings.PublicKeyFile(), ec) || ReadFile(settings.PublicKeyFile()) != xml) {
      WriteFileAtomically(settings.PublicKeyFile(), xml, 0644);
      log.Info("Wrote " + settings.PublicKeyFile().string());
    }
    return key;
  } catch (const crypto::CryptoError& e) {
    throw std::runtime_error(keyFile.string() + ": " + e.what());
  }
}

}  // namespace server
