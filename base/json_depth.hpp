#pragma once

#include <string_view>

namespace base {

// Whether JSON text nests arrays and objects deeper than `maxDepth`, found by a scan that skips
// strings, before any parser sees the text: hostile text cannot exhaust a recursive parser's stack.
bool JsonNestsDeeperThan(std::string_view text, int maxDepth);

}  // namespace base
