#pragma once
// Messages as the connection hands them to the protocol clients, for feeding their handlers.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "net/client_events.hpp"
#include "net/message.hpp"
#include "net/message_writer.hpp"

namespace test_support {

using Bytes = std::vector<uint8_t>;

inline net::MessageReceivedEventArgs Received(uint16_t tag, Bytes payload = {}) {
  net::MessageReceivedEventArgs e;
  e.message = std::make_shared<const net::Message>(tag, std::move(payload));
  return e;
}

// The bytes a writer filled by `fill` holds.
template <class Fill>
Bytes Payload(Fill fill) {
  net::MessageWriter w;
  fill(w);
  return Bytes(w.Data().begin(), w.Data().end());
}

}  // namespace test_support
