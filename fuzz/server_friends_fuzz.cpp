// The friends plug-in behind the dispatcher, with the other plug-ins beside it (fuzz/server_harness.hpp).
#include "fuzz/server_harness.hpp"
#include "net/tags.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzzserver::Run(net::Tags::Friends, data, size);
}
