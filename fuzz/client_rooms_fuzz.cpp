// The room client's handler (RoomManager) over what a server may send.
#include "fuzz/client_harness.hpp"
#include "game/rooms/room_manager.hpp"
#include "net/tags.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzclient::Client client{
      {}, [](const net::MessageReceivedEventArgs& e) { game::RoomManager::OnDataHandler(e); }};
  return fuzzclient::Run(net::Tags::Room, data, size, client);
}
