// The race result record (net::Rank) as the racing plug-in and the client read it.
#include "fuzz/record_round_trip.hpp"
#include "net/rank_record.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckRoundTrip(
      std::span(data, size), [](net::MessageReader& r) { return net::ReadRank(r); },
      [](net::MessageWriter& w, const net::Rank& rank) { net::WriteRank(w, rank); });
  return 0;
}
