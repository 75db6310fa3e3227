// The race client's handler (RacingManager) over what a server may send, beside the room client
// that shares its messages.
#include "fuzz/client_harness.hpp"
#include "game/race/racing_manager.hpp"
#include "game/rooms/room_manager.hpp"
#include "net/tags.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzclient::Client client{{}, [](const net::MessageReceivedEventArgs& e) {
                                           game::RacingManager::OnDataHandler(e);
                                           game::RoomManager::OnDataHandler(e);
                                         }};
  return fuzzclient::Run(net::Tags::Racing, data, size, client);
}
