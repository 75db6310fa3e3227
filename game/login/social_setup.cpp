/*
 * Works out which social user this run has and installs a local social SDK configured with it. The
 * override is checked first, then the settings folder supplies the session path and, without an
 * override, the remembered user. The finished configuration is handed to the SDK at the end.
 */
#include "game/login/social_setup.hpp"

#include "base/file_io.hpp"
#include "engine/core/world.hpp"
#include "engine/json/json_reader.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/main_thread_queue.hpp"
#include "engine/platform/settings_store.hpp"
#include "game/core/build_settings.hpp"
#include "sdk/social/local_social_sdk.hpp"

namespace game {

namespace {

constexpr const char* kProfileFile = "social_profile.json";
constexpr const char* kSessionFile = "social_session.json";

// Accepts 1 to 64 characters from the listed set: "anna_7" passes, while "a b" fails on the space.
bool ValidUserId(const std::string& id) {
  return !id.empty() && id.size() <= 64 &&
         id.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_.-") == std::string::npos;
}

struct SocialProfile {
  std::string user;
  template <class V>
  void Visit(V& v) {
    v("user", user);
  }
};

}  // namespace

std::optional<std::string> SetUpSocial(engine::World& world, const std::string& userOverride) {
  engine::World::Scope scope(world);
  // Checked before anything is written, so a refused id neither replaces the remembered user nor
  // installs an SDK.
  if (!userOverride.empty() && !ValidUserId(userOverride))
    return "--social-user: \"" + userOverride + "\" is not a social user id (letters, digits, '_', '.', '-')";
  const std::string folder = world.settings().folder();
  sdk::social::LocalSocialSdk::Config config;
  config.directoryUrl =
      BuildSettings::Current().webBaseUrl.empty() ? std::string() : BuildSettings::Current().webBaseUrl + "social/";
  if (!folder.empty()) {
    const std::string profileFile = folder + "/" + kProfileFile;
    config.sessionFile = folder + "/" + kSessionFile;
    // An override is written without reading the old file. If the write fails, the id still counts
    // for this run and is only missing from the next.
    if (!userOverride.empty()) {
      SocialProfile profile{userOverride};
      if (auto error = base::WriteFileAtomically(profileFile, engine::JsonReader::ToJson(profile), 0600))
        engine::LogWarning("the profile's social user could not be kept: " + *error);
    } else if (auto text = base::ReadWholeFile(profileFile)) {
      auto profile = engine::JsonReader::FromJson<SocialProfile>(*text);
      if (profile && ValidUserId(profile->user)) {
        config.userId = profile->user;
      } else {
        engine::LogWarning(profileFile + " names no usable social user");
      }
    }
  }
  // Stands outside the folder block so that an override also works for a world without a settings
  // folder.
  if (!userOverride.empty()) config.userId = userOverride;
  engine::LogInfo(config.userId.empty() ? std::string("no social user on this profile")
                                        : "social user " + config.userId);
  sdk::social::SocialSdk::Install(
      world, std::make_unique<sdk::social::LocalSocialSdk>(std::move(config), world.mainThreadQueue()));
  return std::nullopt;
}

}  // namespace game
