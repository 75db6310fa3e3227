#pragma once
#include <string>
#include <string_view>

namespace server {

// Text a peer sent, made safe for one log line: control codes, line and paragraph separators,
// direction overrides, embeddings and isolates, quotes, backslashes and bytes that are not
// UTF-8 are written as escapes (\n, \x1b, \u{202e}, \", \\), and anything past `maxChars`
// characters is cut and its full length noted, so no peer can forge a line, reorder what a
// terminal shows, or fill the log with one field.
std::string PeerText(std::string_view text, std::size_t maxChars = 64);

}  // namespace server
