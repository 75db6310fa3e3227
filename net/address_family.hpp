#pragma once
#include <string_view>

#include "net/client_events.hpp"

namespace net {

// The family a server address calls for: IPv6 for an IPv6 literal ("::1", with or without
// brackets), IPv4 for an IPv4 literal, and `otherwise` for a host name, which the resolver looks
// up in that family.
AddressFamily AddressFamilyOf(std::string_view address, AddressFamily otherwise = AddressFamily::IPv4);

}  // namespace net
