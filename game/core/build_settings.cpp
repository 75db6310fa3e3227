#include "game/core/build_settings.hpp"

#include <algorithm>
#include <charconv>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/resources.hpp"

namespace game {

namespace {

struct StringField {
  const char* section;
  const char* key;
  std::string BuildSettings::*field;
};

// Where each text setting lives in build_settings.json.
constexpr StringField kStringFields[] = {
    {"server", "address", &BuildSettings::serverAddress},
    {"accounts", "guestPassword", &BuildSettings::guestPassword},
    {"accounts", "linkedAccountPassword", &BuildSettings::linkedAccountPassword},
    {"web", "baseUrl", &BuildSettings::webBaseUrl},
    {"web", "feedBaseUrl", &BuildSettings::feedBaseUrl},
    {"web", "feedAppId", &BuildSettings::feedAppId},
    {"push", "appId", &BuildSettings::pushAppId},
    {"push", "startAppId", &BuildSettings::pushStartAppId},
    {"store", "packageId", &BuildSettings::packageId},
    {"store", "gameLink", &BuildSettings::gameStoreLink},
    {"store", "developerPage", &BuildSettings::developerPageUrl},
    {"store", "feedbackEmail", &BuildSettings::feedbackEmail},
    {"ads", "appId", &BuildSettings::adsAppId},
    {"ads", "bannerId", &BuildSettings::bannerId},
    {"ads", "interstitialId", &BuildSettings::interstitialId},
    {"ads", "rewardedVideoId", &BuildSettings::rewardedVideoId},
    {"ads", "videoAdsGameId", &BuildSettings::videoAdsGameId},
    {"friends", "defaultFriendName", &BuildSettings::defaultFriendName},
    {"friends", "defaultFriendFbId", &BuildSettings::defaultFriendFbId},
};

struct Holder {
  std::unique_ptr<BuildSettings> settings;
};

bool ParsePort(std::string_view text, uint16_t& out) {
  if (text.empty()) return false;
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535) return false;
  out = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

BuildSettings& BuildSettings::Current() {
  auto& world = engine::World::Current();
  auto& holder = world.Static<Holder>();
  if (!holder.settings) {
    holder.settings = std::make_unique<BuildSettings>();
    auto text = world.resources().LoadText("build_settings");
    if (!text) {
      world.log().Error("build settings: the resource \"build_settings\" (build_settings.json in the assets folder " +
                        world.resources().folder() + ") is missing; server, passwords and addresses are empty");
    } else {
      for (auto& problem : holder.settings->LoadJson(*text)) world.log().Error("build settings: " + problem);
    }
  }
  return *holder.settings;
}

std::vector<std::string> BuildSettings::LoadJson(std::string_view text) {
  std::vector<std::string> problems;
  nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    problems.push_back("the text is not a JSON object");
    return problems;
  }
  for (const auto& f : kStringFields) {
    auto section = root.find(f.section);
    if (section == root.end() || !section->is_object()) continue;
    auto value = section->find(f.key);
    if (value == section->end()) continue;
    if (!value->is_string()) {
      problems.push_back(std::string(f.section) + "." + f.key + " must be a text");
      continue;
    }
    this->*f.field = value->get<std::string>();
  }
  if (auto server = root.find("server"); server != root.end() && server->is_object()) {
    if (auto port = server->find("port"); port != server->end()) {
      if (port->is_number_unsigned() && port->get<uint64_t>() > 0 && port->get<uint64_t>() <= 65535)
        serverPort = static_cast<uint16_t>(port->get<uint64_t>());
      else
        problems.push_back("server.port must be a port number 1-65535");
    }
  }
  if (auto friends = root.find("friends"); friends != root.end() && friends->is_object()) {
    if (auto tests = friends->find("testEntries"); tests != friends->end()) {
      if (tests->is_array() && std::all_of(tests->begin(), tests->end(), [](auto& e) { return e.is_string(); }))
        friendTestEntries = tests->get<std::vector<std::string>>();
      else
        problems.push_back("friends.testEntries must be a list of texts");
    }
  }
  return problems;
}

std::optional<std::string> BuildSettings::ApplyServerOverride(std::string_view hostPort) {
  std::string_view host = hostPort;
  std::optional<std::string_view> port;
  if (!hostPort.empty() && hostPort.front() == '[') {
    auto close = hostPort.find(']');
    if (close == std::string_view::npos) return "--server: a '[' without its ']' in \"" + std::string(hostPort) + "\"";
    host = hostPort.substr(1, close - 1);
    auto rest = hostPort.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return "--server: expected ':PORT' after ']' in \"" + std::string(hostPort) + "\"";
      port = rest.substr(1);
    }
  } else if (auto colon = hostPort.find(':'); colon != std::string_view::npos) {
    if (hostPort.find(':', colon + 1) != std::string_view::npos)
      return "--server: write an IPv6 address in brackets, e.g. [::1]:4296";
    host = hostPort.substr(0, colon);
    port = hostPort.substr(colon + 1);
  }
  if (host.empty()) return "--server needs a host, e.g. 127.0.0.1 or 127.0.0.1:4296";
  uint16_t parsed = serverPort;
  if (port && !ParsePort(*port, parsed))
    return "--server: \"" + std::string(*port) + "\" is not a port number 1-65535";
  serverAddress = std::string(host);
  serverPort = parsed;
  return std::nullopt;
}

std::optional<std::string> BuildSettings::ApplyWebOverride(std::string_view url) {
  bool http = url.starts_with("http://") || url.starts_with("https://");
  auto schemeEnd = url.find("://");
  if (!http || url.size() <= schemeEnd + 3) return "--web needs an http:// or https:// address, not \"" + std::string(url) + "\"";
  webBaseUrl = std::string(url);
  if (webBaseUrl.back() != '/') webBaseUrl += '/';
  return std::nullopt;
}

std::string BuildSettings::FeedBaseUrl() const {
  if (!feedBaseUrl.empty()) return feedBaseUrl;
  return webBaseUrl.empty() ? std::string() : webBaseUrl + "ad_images/";
}

}  // namespace game
