/*
 * Vets raw JSON text by two checks, size before depth, so the depth scan never runs over more than
 * maxBytes bytes.
 */
#include "server/web/json_limits.hpp"

#include "base/json_depth.hpp"

namespace server {

std::string CheckJsonLimits(std::string_view text, std::size_t maxBytes, int maxDepth) {
  if (text.size() > maxBytes) return "the JSON may be at most " + std::to_string(maxBytes) + " bytes long";
  if (base::JsonNestsDeeperThan(text, maxDepth))
    return "the JSON may nest at most " + std::to_string(maxDepth) + " levels deep";
  return {};
}

}  // namespace server
