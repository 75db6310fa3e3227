/*
 * Turns an RSA public key into XML text and back. Parse narrows the input to the RSAKeyValue
 * content, then finds Modulus and Exponent inside it, decodes each and drops leading zero bytes;
 * the first step that fails fills error and ends the call. The search is a plain scan for tags,
 * not a full XML parser: it checks no nesting and expands no entities.
 */
#include "crypto/rsa_key_xml.hpp"

#include "crypto/base64.hpp"

namespace crypto {
namespace {

// Finds the text of the first element whose local name is `name` inside `xml`.
std::optional<std::string_view> ElementText(std::string_view xml, std::string_view name) {
  std::size_t pos = 0;
  while ((pos = xml.find('<', pos)) != std::string_view::npos) {
    const std::size_t close = xml.find('>', pos);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view tag = xml.substr(pos + 1, close - pos - 1);
    pos = close + 1;
    if (tag.empty() || tag[0] == '/' || tag[0] == '?' || tag[0] == '!') continue;
    // The name ends at whitespace or a slash, and a prefix is then dropped: ds:Modulus Id='a'
    // gives the tag name ds:Modulus and the local name Modulus.
    std::string_view tagName = tag.substr(0, tag.find_first_of(" \t\r\n/"));
    const std::size_t colon = tagName.find(':');
    const std::string_view local = colon == std::string_view::npos ? tagName : tagName.substr(colon + 1);
    if (local != name) continue;
    if (!tag.empty() && tag.back() == '/') return std::string_view{};
    // Built from the prefixed name, so the closing tag must repeat the prefix of the opening one.
    const std::string closing = "</" + std::string(tagName) + ">";
    const std::size_t end = xml.find(closing, pos);
    if (end == std::string_view::npos) return std::nullopt;
    return xml.substr(pos, end - pos);
  }
  return std::nullopt;
}

// Keeps the last byte even if it is zero: 00 00 01 becomes 01, and 00 00 becomes 00.
std::vector<std::uint8_t> StripLeadingZeros(std::vector<std::uint8_t> v) {
  std::size_t i = 0;
  while (i + 1 < v.size() && v[i] == 0) ++i;
  v.erase(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i));
  return v;
}

}  // namespace

std::optional<RsaKeyXml::Parts> RsaKeyXml::Parse(std::string_view xml, std::string& error) {
  if (xml.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    error = "the key text is empty";
    return std::nullopt;
  }
  auto keyValue = ElementText(xml, "RSAKeyValue");
  if (!keyValue) {
    error = "no RSAKeyValue element";
    return std::nullopt;
  }
  Parts parts;
  for (auto [name, target] : {std::pair{"Modulus", &parts.modulus}, std::pair{"Exponent", &parts.exponent}}) {
    auto text = ElementText(*keyValue, name);
    if (!text) {
      error = std::string("no ") + name + " element";
      return std::nullopt;
    }
    auto bytes = Base64::Decode(*text);
    if (!bytes || bytes->empty()) {
      error = std::string(name) + " is not valid base64";
      return std::nullopt;
    }
    *target = StripLeadingZeros(std::move(*bytes));
  }
  return parts;
}

std::string RsaKeyXml::Format(const Parts& parts) {
  return "<RSAKeyValue><Modulus>" + Base64::Encode(parts.modulus) + "</Modulus><Exponent>" +
         Base64::Encode(parts.exponent) + "</Exponent></RSAKeyValue>";
}

}  // namespace crypto
