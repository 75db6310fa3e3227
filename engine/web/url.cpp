/*
 * Splits an absolute http(s) address into the parts a connection needs, and percent-encodes or
 * decodes single values. Parse normalises as it goes: scheme and host become lower case, the port
 * is filled in and the fragment is dropped. origin() puts the connection part together again from
 * those fields.
 */
#include "engine/web/url.hpp"

#include <cctype>
#include <charconv>

namespace engine {

namespace {
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
// Value of one hex digit in either case, or -1, which UnescapeDataString takes as a malformed
// escape.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::optional<Url> Url::Parse(std::string_view text) {
  auto sep = text.find("://");
  if (sep == std::string_view::npos) return std::nullopt;
  Url u;
  u.scheme = Lower(text.substr(0, sep));
  if (u.scheme != "http" && u.scheme != "https") return std::nullopt;
  std::string_view rest = text.substr(sep + 3);
  auto slash = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, slash);
  // The authority ends at the first '/', '?' or '#', so a query may follow the host directly.
  std::string_view tail = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
  if (auto hash = tail.find('#'); hash != std::string_view::npos) tail = tail.substr(0, hash);
  if (authority.find('@') != std::string_view::npos) return std::nullopt;  // no credentials in addresses
  u.port = u.scheme == "https" ? 443 : 80;
  std::string_view host = authority;
  if (!authority.empty() && authority.front() == '[') {  // [IPv6]:port
    auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(1, close - 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      // From here authority holds only ":port", or nothing when the bracket ends it; the host is
      // already taken, without its brackets.
      authority = after;
    } else {
      authority = {};
    }
    if (!authority.empty()) {
      auto p = authority.substr(1);
      int port = 0;
      auto r = std::from_chars(p.data(), p.data() + p.size(), port);
      // The whole text must be digits of a port from 1 to 65535: "80x" stops early at the 'x', and
      // an empty port is an error too.
      if (r.ec != std::errc() || r.ptr != p.data() + p.size() || port <= 0 || port > 65535) return std::nullopt;
      u.port = port;
    }
  } else if (auto colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    auto p = authority.substr(colon + 1);
    int port = 0;
    auto r = std::from_chars(p.data(), p.data() + p.size(), port);
    if (r.ec != std::errc() || r.ptr != p.data() + p.size() || port <= 0 || port > 65535) return std::nullopt;
    u.port = port;
  }
  if (host.empty()) return std::nullopt;
  for (char c : host)
    if (static_cast<unsigned char>(c) <= ' ' || c == '/' || c == '\\') return std::nullopt;
  u.host = Lower(host);
  u.pathAndQuery = tail.empty() ? "/" : std::string(tail);
  if (u.pathAndQuery.front() == '?') u.pathAndQuery.insert(0, "/");
  for (char c : u.pathAndQuery)
    if (static_cast<unsigned char>(c) < ' ' || c == 0x7F) return std::nullopt;  // no header injection
  return u;
}

std::string Url::EscapeDataString(std::string_view v) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Room for the worst case, where each byte becomes three characters.
  out.reserve(v.size() * 3);
  for (unsigned char c : v) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string Url::UnescapeDataString(std::string_view v) {
  std::string out;
  out.reserve(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '%' && i + 2 < v.size()) {
      int h = Hex(v[i + 1]), l = Hex(v[i + 2]);
      if (h >= 0 && l >= 0) {
        out.push_back(static_cast<char>(h * 16 + l));
        // Together with the loop's own step this passes all three characters of the escape.
        i += 2;
        continue;
      }
    }
    out.push_back(v[i]);
  }
  return out;
}

std::string Url::origin() const {
  // Parse strips the brackets of an IPv6 host, so they are put back here; otherwise its colons
  // would run into the port, as in "::1:80" for "[::1]:80".
  bool ipv6 = host.find(':') != std::string::npos;
  return scheme + "://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace engine
