// The friend client's handler (FriendManager) over what a server may send.
#include "fuzz/client_harness.hpp"
#include "game/friends/friend_manager.hpp"
#include "net/tags.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzclient::Client client{
      {}, [](const net::MessageReceivedEventArgs& e) { game::FriendManager::OnDataHandler(e); }};
  return fuzzclient::Run(net::Tags::Friends, data, size, client);
}
