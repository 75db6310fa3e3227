/*
 * Converts a notification to and from its wire form, splitting the pairs into two parallel string
 * arrays and joining them again by index, so order and duplicate keys survive.
 */
#include "net/push_note.hpp"

#include <stdexcept>

#include "net/message_reader.hpp"
#include "net/message_writer.hpp"

namespace net {

void WritePushNote(MessageWriter& writer, const PushNote& note) {
  std::vector<std::string> keys, values;
  keys.reserve(note.Data.size());
  values.reserve(note.Data.size());
  for (const auto& [key, value] : note.Data) {
    keys.push_back(key);
    values.push_back(value);
  }
  writer.WriteString(note.Body).WriteStrings(keys).WriteStrings(values);
}

PushNote ReadPushNote(MessageReader& reader) {
  PushNote note;
  note.Body = reader.ReadString();
  auto keys = reader.ReadStrings();
  auto values = reader.ReadStrings();
  // Must precede the loop, which indexes values by the number of keys: two keys with one value
  // would read past the end.
  if (keys.size() != values.size()) throw std::runtime_error("a notification's data has keys without values");
  for (std::size_t i = 0; i < keys.size(); ++i) note.Data.emplace_back(std::move(keys[i]), std::move(values[i]));
  return note;
}

}  // namespace net
