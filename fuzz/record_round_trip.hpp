#pragma once
// The check every record codec target makes: a record read from any payload either fails with
// net::ReadError (or the codec's documented error) or, written back and read again, gives the
// same bytes: reading loses nothing of what it accepted. Bytes are compared, not records, so a
// NaN time compares equal to itself.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "fuzz/fuzz_check.hpp"
#include "net/message_reader.hpp"
#include "net/message_writer.hpp"
#include "net/read_error.hpp"

template <class Read, class Write>
void CheckRoundTrip(std::span<const std::uint8_t> payload, Read read, Write write) {
  net::MessageReader reader(payload);
  std::vector<std::uint8_t> first;
  try {
    // Several records in a row, as the lists of the protocol carry them.
    while (reader.Remaining() > 0) {
      const auto before = reader.Position();
      auto record = read(reader);
      FUZZ_CHECK(reader.Position() > before);
      net::MessageWriter w;
      write(w, record);
      first.insert(first.end(), w.Data().begin(), w.Data().end());
    }
  } catch (const net::ReadError&) {
  } catch (const std::runtime_error&) {
    // A codec's own refusal (the push note's uneven arrays); what was read so far still counts.
  }
  net::MessageReader again(first);
  std::vector<std::uint8_t> second;
  while (again.Remaining() > 0) {
    auto record = read(again);
    net::MessageWriter w;
    write(w, record);
    second.insert(second.end(), w.Data().begin(), w.Data().end());
  }
  FUZZ_CHECK(first == second);
}
