// The pushed notification record (net::PushNote) as a device reads it off the push channel.
#include "fuzz/record_round_trip.hpp"
#include "net/push_note.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckRoundTrip(
      std::span(data, size), [](net::MessageReader& r) { return net::ReadPushNote(r); },
      [](net::MessageWriter& w, const net::PushNote& note) { net::WritePushNote(w, note); });
  return 0;
}
