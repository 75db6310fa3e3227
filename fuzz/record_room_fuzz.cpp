// The open-room and room-member records (net::Room, net::Player): the first byte picks which.
#include "fuzz/record_round_trip.hpp"
#include "net/room_record.hpp"

// Passes the bytes after the first to CheckRoundTrip as back-to-back records of one kind: rooms
// when the first byte is even, players when it is odd.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // A one-byte input leaves this empty, so no record is read and the check compares two empty byte
  // lists.
  const std::span payload(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    CheckRoundTrip(
        payload, [](net::MessageReader& r) { return net::ReadRoom(r); },
        [](net::MessageWriter& w, const net::Room& room) { net::WriteRoom(w, room); });
  } else {
    CheckRoundTrip(
        payload, [](net::MessageReader& r) { return net::ReadPlayer(r); },
        [](net::MessageWriter& w, const net::Player& player) { net::WritePlayer(w, player); });
  }
  return 0;
}
