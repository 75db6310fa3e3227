/*
 * Parses the address as an IP literal and lets the result pick the family.
 */
#include "net/address_family.hpp"

#include <asio/ip/address.hpp>
#include <string>

namespace net {

AddressFamily AddressFamilyOf(std::string_view address, AddressFamily otherwise) {
  // The parser takes bare literals only: "[::1]" becomes "::1".
  if (address.size() >= 2 && address.front() == '[' && address.back() == ']')
    address = address.substr(1, address.size() - 2);
  std::error_code ec;
  const auto parsed = asio::ip::make_address(std::string(address), ec);
  if (ec) return otherwise;
  return parsed.is_v6() ? AddressFamily::IPv6 : AddressFamily::IPv4;
}

}  // namespace net
