#pragma once
#include <cstdint>

namespace net {

// How many idle objects of each kind the messaging client keeps for reuse. Objects beyond these
// counts are still handed out; they are freed instead of cached when released.
struct CacheSettings {
  std::int32_t MaxWriters = 2;
  std::int32_t MaxReaders = 2;
  std::int32_t MaxMessages = 8;
  // Kept for the settings that name it; the client no longer pools outbound frames (it frames
  // every send into one buffer that the network thread swaps out and writes).
  std::int32_t MaxSocketEventRecords = 32;
  // Task records the connection's queue of received messages keeps for reuse (it holds any number
  // of tasks; this only caps the storage kept between frames).
  std::int32_t MaxCachedTasks = 16;
};

}  // namespace net
