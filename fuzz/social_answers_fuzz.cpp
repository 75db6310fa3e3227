// What the social side reads: the first byte picks the reader, the rest is the text.
//   0: a friend-list answer (fbWalaKaam::ParseFriends);
//   1: the SDK's stored sign-in (the session file LocalSocialSdk reads when it starts);
//   2: any JSON through the engine's reader, which every answer goes through: what it reads,
//      written out and read again, gives the same text.
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/file_io.hpp"
#include "engine/json/json_reader.hpp"
#include "engine/platform/main_thread_queue.hpp"
#include "fuzz/fuzz_check.hpp"
#include "fuzz/quiet_world.hpp"
#include "fuzz/temp_folder.hpp"
#include "game/login/fb_wala_kaam.hpp"
#include "sdk/social/local_social_sdk.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  QuietWorld();
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0: {
      const auto friends = game::fbWalaKaam::ParseFriends(text);
      if (friends) {
        for (const auto& f : *friends) FUZZ_CHECK(f.Type == "FbLogin");
      }
      break;
    }
    case 1: {
      const auto file = (FuzzTempFolder() / "social_session.json").string();
      FUZZ_CHECK(!base::WriteFileAtomically(file, text, 0600));
      engine::MainThreadQueue queue;
      sdk::social::LocalSocialSdk::Config config;
      config.userId = "rider.7";
      config.sessionFile = file;
      sdk::social::LocalSocialSdk social(config, queue);
      if (social.IsLoggedIn()) FUZZ_CHECK(social.UserId() == config.userId);
      break;
    }
    default: {
      const auto value = engine::JsonReader::Parse(text);
      if (value) {
        const std::string once = value->Dump();
        const auto again = engine::JsonReader::Parse(once);
        FUZZ_CHECK(again && again->Dump() == once);
      } else {
        FUZZ_CHECK(!value.error.empty());
      }
      break;
    }
  }
  return 0;
}
