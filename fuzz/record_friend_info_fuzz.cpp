// The friend record (net::FriendInfo, "Id_Name_Type") as it comes inside a friend message's
// string: a record that reads is written back to the same text, which reads to the same record.
#include <algorithm>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.hpp"
#include "net/friend_info.hpp"
#include "net/message_reader.hpp"
#include "net/read_error.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Half the time the text as it stands, half the time as a string of a payload.
  std::string text(reinterpret_cast<const char*>(data), size);
  if (size > 0 && data[0] % 2 == 1) {
    net::MessageReader r(std::span(data + 1, size - 1));
    try {
      text = r.ReadString();
    } catch (const net::ReadError&) {
      return 0;
    }
  }
  const auto info = net::ReadFriendInfo(text);
  if (!info) {
    FUZZ_CHECK(std::count(text.begin(), text.end(), '_') < 2);
    return 0;
  }
  FUZZ_CHECK(info->Id.find('_') == std::string::npos);
  FUZZ_CHECK(info->Type.find('_') == std::string::npos);
  const std::string written = net::WriteFriendInfo(*info);
  FUZZ_CHECK(written == text);
  FUZZ_CHECK(net::ReadFriendInfo(written) == info);
  return 0;
}
