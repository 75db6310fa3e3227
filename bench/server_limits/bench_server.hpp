#pragma once
// A gallopra server on a free loopback port in a fresh data folder with the shared test key.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "server/server.hpp"
#include "tests/support/temp_dir.hpp"

namespace bench {

class BenchServer {
 public:
  explicit BenchServer(const std::function<void(server::ServerSettings&)>& tweak);
  ~BenchServer();
  server::Server& Get() { return *server_; }
  // The server's public key in XML form, for encrypting passwords.
  const std::string& PublicKeyXml() const { return xml_; }

 private:
  test_support::TempDir dir_{"bench-limits"};
  std::string xml_;
  std::unique_ptr<server::Server> server_;
};

// Peak resident memory of this process so far, in MiB (VmHWM).
double PeakResidentMiB();
// Resident memory of this process now, in MiB (VmRSS).
double ResidentMiB();

}  // namespace bench
