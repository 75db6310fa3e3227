#pragma once
#include <filesystem>
#include <string>

#include "crypto/rsa_private_key.hpp"

namespace server {

class Log;
struct ServerSettings;

// The server's key pair in its data folder: server_key.pem (PKCS #8, mode 0600) and
// PublicKey.xml (the public half in the XML form the game is built with).
struct ServerKeys {
  // Loads the key, or makes one on first start. Refuses (std::runtime_error) a private key that
  // group or others may read, a folder that is not ours, or a key that does not load.
  static crypto::RsaPrivateKey LoadOrCreate(const ServerSettings& settings, Log& log);
  // Writes `content` to `path` via a temporary file, fsync and rename, with the given mode.
  static void WriteFileAtomically(const std::filesystem::path& path, const std::string& content, unsigned mode);
};

}  // namespace server
