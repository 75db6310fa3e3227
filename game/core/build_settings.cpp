/*
 * Loads the build's settings from a JSON resource into one BuildSettings per world and lets the
 * command line replace some of them. The first call of Current creates the record and fills it
 * through LoadJson, which parses into the section structs below and then copies field by field.
 * The Apply functions each check their whole input before they store anything, so a refused value
 * leaves the settings as they were. FeedBaseUrl derives its address at each call and so follows a
 * later change of webBaseUrl.
 */
#include "game/core/build_settings.hpp"

#include <charconv>
#include <memory>

#include "engine/core/world.hpp"
#include "engine/json/json_reader.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/resources.hpp"

namespace game {

namespace {

// The layout of build_settings.json.
struct ServerSection {
  std::string address;
  // LoadJson copies this over BuildSettings::serverPort, whose own default counts only while no
  // file has been loaded.
  uint16_t port = 4296;
  // Visit ties each JSON key to its field. A new setting needs a line here and another in
  // LoadJson, or its value does not reach BuildSettings.
  template <class V>
  void Visit(V& v) {
    v("address", address);
    v("port", port);
  }
};
struct AccountsSection {
  std::string guestPassword, linkedAccountPassword;
  template <class V>
  void Visit(V& v) {
    v("guestPassword", guestPassword);
    v("linkedAccountPassword", linkedAccountPassword);
  }
};
struct WebSection {
  std::string baseUrl, feedBaseUrl, feedAppId;
  template <class V>
  void Visit(V& v) {
    v("baseUrl", baseUrl);
    v("feedBaseUrl", feedBaseUrl);
    v("feedAppId", feedAppId);
  }
};
struct PushSection {
  std::string appId, startAppId;
  // Unlike the server's port, 0 is accepted here and turns the push channel off.
  uint16_t port = 4298;
  template <class V>
  void Visit(V& v) {
    v("appId", appId);
    v("startAppId", startAppId);
    v("port", port);
  }
};
struct StoreSection {
  std::string packageId, gameLink, developerPage, feedbackEmail;
  template <class V>
  void Visit(V& v) {
    v("packageId", packageId);
    v("gameLink", gameLink);
    v("developerPage", developerPage);
    v("feedbackEmail", feedbackEmail);
  }
};
struct AdsSection {
  std::string appId, bannerId, interstitialId, rewardedVideoId, videoAdsGameId;
  template <class V>
  void Visit(V& v) {
    v("appId", appId);
    v("bannerId", bannerId);
    v("interstitialId", interstitialId);
    v("rewardedVideoId", rewardedVideoId);
    v("videoAdsGameId", videoAdsGameId);
  }
};
struct FriendsSection {
  std::string defaultFriendName, defaultFriendFbId;
  std::vector<std::string> testEntries;
  template <class V>
  void Visit(V& v) {
    v("defaultFriendName", defaultFriendName);
    v("defaultFriendFbId", defaultFriendFbId);
    v("testEntries", testEntries);
  }
};
struct SettingsFile {
  ServerSection server;
  AccountsSection accounts;
  WebSection web;
  PushSection push;
  StoreSection store;
  AdsSection ads;
  FriendsSection friends;
  template <class V>
  void Visit(V& v) {
    v("server", server);
    v("accounts", accounts);
    v("web", web);
    v("push", push);
    v("store", store);
    v("ads", ads);
    v("friends", friends);
  }
};

struct Holder {
  std::unique_ptr<BuildSettings> settings;
};

// Accepts decimal digits only, to the last character: "4296" passes, while "42x" stops early,
// "70000" is out of range and "-1" does not parse as unsigned. A number too large for unsigned is
// reported through ec. On failure out keeps its value, which the callers rely on.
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
  // The record is stored before the file is read, so a missing or faulty file is logged once and
  // not again at each call; the defaults then stand, with ports 4296 and 4298.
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
  // Parsing goes to a separate object, so both early returns leave this one untouched.
  auto file = engine::JsonReader::FromJson<SettingsFile>(text);
  if (!file) return {file.error};
  if (file->server.port == 0) return {"server.port: 0 is not a port the game can connect to"};
  // Every field is assigned from here on, so loading again also replaces values set by the command
  // line.
  serverAddress = file->server.address;
  serverPort = file->server.port;
  guestPassword = file->accounts.guestPassword;
  linkedAccountPassword = file->accounts.linkedAccountPassword;
  webBaseUrl = file->web.baseUrl;
  feedBaseUrl = file->web.feedBaseUrl;
  feedAppId = file->web.feedAppId;
  pushAppId = file->push.appId;
  pushStartAppId = file->push.startAppId;
  pushPort = file->push.port;
  packageId = file->store.packageId;
  gameStoreLink = file->store.gameLink;
  developerPageUrl = file->store.developerPage;
  feedbackEmail = file->store.feedbackEmail;
  adsAppId = file->ads.appId;
  bannerId = file->ads.bannerId;
  interstitialId = file->ads.interstitialId;
  rewardedVideoId = file->ads.rewardedVideoId;
  videoAdsGameId = file->ads.videoAdsGameId;
  defaultFriendName = file->friends.defaultFriendName;
  defaultFriendFbId = file->friends.defaultFriendFbId;
  friendTestEntries = file->friends.testEntries;
  return {};
}

std::optional<std::string> BuildSettings::ApplyServerOverride(std::string_view hostPort) {
  std::string_view host = hostPort;
  std::optional<std::string_view> port;
  // Brackets keep the colons of an IPv6 address apart from the one before the port: "[::1]:4296"
  // gives host "::1" and port "4296", and "[::1]" gives no port.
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
    // A second colon without brackets is ambiguous: in "::1" the last part could be address or
    // port.
    if (hostPort.find(':', colon + 1) != std::string_view::npos)
      return "--server: write an IPv6 address in brackets, e.g. [::1]:4296";
    host = hostPort.substr(0, colon);
    port = hostPort.substr(colon + 1);
  }
  if (host.empty()) return "--server needs a host, e.g. 127.0.0.1 or 127.0.0.1:4296";
  // Starting from the present port lets a bare host keep it. "host:" is different: its port is
  // there but empty, so ParsePort refuses it.
  uint16_t parsed = serverPort;
  if (port && !ParsePort(*port, parsed)) return "--server: \"" + std::string(*port) + "\" is not a port number 1-65535";
  serverAddress = std::string(host);
  serverPort = parsed;
  return std::nullopt;
}

std::optional<std::string> BuildSettings::ApplyWebOverride(std::string_view url) {
  bool http = url.starts_with("http://") || url.starts_with("https://");
  auto schemeEnd = url.find("://");
  if (!http || url.size() <= schemeEnd + 3)
    return "--web needs an http:// or https:// address, not \"" + std::string(url) + "\"";
  webBaseUrl = std::string(url);
  if (webBaseUrl.back() != '/') webBaseUrl += '/';
  return std::nullopt;
}

std::optional<std::string> BuildSettings::ApplyPushPortOverride(std::string_view port) {
  uint16_t parsed = 0;
  // ParsePort refuses zero, so "0" is let through by its exact text and parsed stays 0; "00" is an
  // error.
  if (port != "0" && !ParsePort(port, parsed))
    return "--push-port needs a port number 1-65535 (0: off), not \"" + std::string(port) + "\"";
  pushPort = parsed;
  return std::nullopt;
}

std::string BuildSettings::FeedBaseUrl() const {
  if (!feedBaseUrl.empty()) return feedBaseUrl;
  return webBaseUrl.empty() ? std::string() : webBaseUrl + "ad_images/";
}

}  // namespace game
