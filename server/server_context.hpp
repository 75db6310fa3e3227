#pragma once
#include <asio/io_context.hpp>

namespace crypto {
class RsaPrivateKey;
}

namespace server {

class Database;
class Log;
class Presence;
class SessionRegistry;
class WorkerPool;
struct ServerSettings;

// What plug-ins get from the server. Everything outlives the plug-ins.
struct ServerContext {
  Log& log;
  Database& database;
  WorkerPool& workers;
  SessionRegistry& sessions;
  const ServerSettings& settings;
  asio::io_context& io;
  // Where the signed-in accounts are among the servers that share the store.
  Presence& presence;
  // The server's private key; set before any message is handled.
  const crypto::RsaPrivateKey* key = nullptr;
};

}  // namespace server
