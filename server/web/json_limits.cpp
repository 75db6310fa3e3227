#include "server/web/json_limits.hpp"

namespace server {

std::string CheckJsonLimits(std::string_view text, std::size_t maxBytes, int maxDepth) {
  if (text.size() > maxBytes) return "the JSON may be at most " + std::to_string(maxBytes) + " bytes long";
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return "the JSON may nest at most " + std::to_string(maxDepth) + " levels deep";
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return {};
}

}  // namespace server
