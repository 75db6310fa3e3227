#pragma once
#include <cstdint>

namespace net {

// Kinds of account, as the client stores them (the stored login type) and the server keeps them.
enum class AccountKind : std::uint8_t { Guest = 1, Facebook = 2, Personal = 3 };

}  // namespace net
