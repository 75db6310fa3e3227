/*
 * Runs a server inside the benchmark's own process, on a temporary folder seeded with the test
 * key, so the memory figures read from /proc cover both together.
 */
#include "bench/server_limits/bench_server.hpp"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "crypto/rsa_private_key.hpp"
#include "server/server_keys.hpp"

namespace bench {

namespace fs = std::filesystem;

BenchServer::BenchServer(const std::function<void(server::ServerSettings&)>& tweak) {
  std::ifstream in(fs::path(GALLOPRA_BENCH_SOURCE_DIR) / "tests/data/test_rsa4096_key.pem");
  std::stringstream pem;
  pem << in.rdbuf();
  server::ServerKeys::WriteFileAtomically(dir_ / "server_key.pem", pem.str(), 0600);
  xml_ = crypto::RsaPrivateKey::FromPem(pem.str()).PublicKeyXml();
  server::ServerSettings settings;
  settings.dataDir = dir_.Path();
  settings.bindAddress = "127.0.0.1";
  settings.port = 0;
  settings.logToStderr = false;
  // Comes after the defaults and before the server is built, so the caller can override them.
  tweak(settings);
  server_ = std::make_unique<server::Server>(settings);
  server_->Start();
}

BenchServer::~BenchServer() { server_.reset(); }

namespace {
double StatusMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // stod skips the padding and stops at the unit: "VmRSS:  2048 kB" gives 2048 / 1024 = 2.0.
    if (line.starts_with(field)) return std::stod(line.substr(std::string_view(field).size())) / 1024.0;
  }
  // Also reached when the file can't be opened.
  return 0;
}
}  // namespace

double PeakResidentMiB() { return StatusMiB("VmHWM:"); }
double ResidentMiB() { return StatusMiB("VmRSS:"); }

}  // namespace bench
