#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace server {

// Checked before a peer's JSON is parsed, so a body of ten thousand '[' costs a scan, not a
// tree: empty when `text` is at most `maxBytes` long and nests arrays and objects at most
// `maxDepth` deep; otherwise what is wrong, for the answer.
std::string CheckJsonLimits(std::string_view text, std::size_t maxBytes, int maxDepth);

}  // namespace server
