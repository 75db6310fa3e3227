#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine::utf8 {

// Code points of a UTF-8 text; malformed bytes are dropped.
std::u32string Decode(std::string_view text);
std::string Encode(std::u32string_view text);
// Number of code points (malformed bytes not counted).
int Length(std::string_view text);

}  // namespace engine::utf8
