#pragma once

#include <string>
#include <utility>
#include <vector>

namespace net {

class MessageReader;
class MessageWriter;

// A pushed notification as the push channel carries it: its text and the data its sender
// attached, in order ("key" and "value" for the game's own notifications).
struct PushNote {
  std::string Body;
  std::vector<std::pair<std::string, std::string>> Data;

  bool operator==(const PushNote&) const = default;
};

// Wire form, in order: string body; string array of the data's keys; string array of their values.
void WritePushNote(MessageWriter& writer, const PushNote& note);
// Throws net::ReadError when the payload ends early, std::runtime_error when the two arrays differ
// in length.
PushNote ReadPushNote(MessageReader& reader);

}  // namespace net
