#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// Values of the build that the player does not store: where the game server and the web services
// are, the built-in account passwords, SDK ids, store and e-mail addresses. They come from the text
// resource "build_settings" (assets/build_settings.json); the command line may override the server,
// the web base address, the push channel's port and the public key. One copy per client world, read on first use.
struct BuildSettings {
  static BuildSettings& Current();

  // Reads the JSON text (build_settings.json); settings it does not name are empty. Returns the
  // problem found, with its place in the text, and then changes nothing; empty when all was well.
  std::vector<std::string> LoadJson(std::string_view text);

  // "HOST", "HOST:PORT" or "[IPv6]:PORT". Returns an error text for a malformed value.
  std::optional<std::string> ApplyServerOverride(std::string_view hostPort);
  // An http:// or https:// address; a missing final '/' is added. Returns an error text otherwise.
  std::optional<std::string> ApplyWebOverride(std::string_view url);
  // A port number 0-65535 (0: no push channel). Returns an error text otherwise.
  std::optional<std::string> ApplyPushPortOverride(std::string_view port);

  // The cross-promotion feed: its own address when one is set, else "ad_images/" under the web
  // scripts' base address.
  std::string FeedBaseUrl() const;

  std::string serverAddress;
  uint16_t serverPort = 4296;
  // The game server's push channel, on the server's host; 0: notifications are not received.
  uint16_t pushPort = 4298;
  std::string guestPassword;
  std::string linkedAccountPassword;  // the Facebook-linked accounts' password
  std::string webBaseUrl;             // base address of the web scripts (clock, notification relay)
  std::string feedBaseUrl;            // empty: derived from webBaseUrl
  std::string feedAppId;              // base name of this game's feed file
  std::string pushAppId;              // push service id of the notification relay
  std::string pushStartAppId;         // push service id used when the game starts
  std::string packageId;              // the game's store package id
  std::string gameStoreLink;          // the game's store page (rating prompt); may be empty
  std::string developerPageUrl;       // the maker's page in the store
  std::string feedbackEmail;
  std::string adsAppId;
  std::string bannerId;
  std::string interstitialId;
  std::string rewardedVideoId;
  std::string videoAdsGameId;     // the second video-ads SDK
  std::string defaultFriendName;  // the friend panel's default friend entry
  std::string defaultFriendFbId;
  std::vector<std::string> friendTestEntries;
};

}  // namespace game
