// The login client's handler (LoginManager) over what a server may send.
#include "fuzz/client_harness.hpp"
#include "game/login/login_manager.hpp"
#include "net/tags.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzclient::Client client{
      {}, [](const net::MessageReceivedEventArgs& e) { game::LoginManager::OnDataHandler(e); }};
  return fuzzclient::Run(net::Tags::Login, data, size, client);
}
