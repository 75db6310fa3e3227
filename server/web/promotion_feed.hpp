#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace server {

class HttpService;
class Log;

// The cross-promotion feed and its pictures, served from the data folder's "promotion" folder
// under /ad_images/:
//
//   GET /ad_images/json_android/APP.json and /ad_images/json_ios/APP.json   the feed of game APP
//   GET /ad_images/android_Landscape/ID.jpg                                the picture of app ID
//
// A feed is "true" (or "false"), "_", a priority (0: the game takes turns), "_", and a JSON array
// of {"name", "id"} records. On first start a default feed for this game with a few entries and
// generated pictures is written; the operator may edit or add files, which are read at each
// request. Names in the address are letters, digits, dots and dashes only, so no request reaches
// outside the folder.
class PromotionFeed {
 public:
  static constexpr const char* kGameAppId = "com.gallopra.horseracing";  // the game's feed name
  static constexpr std::size_t MaxFeedBytes = 64 * 1024;
  static constexpr std::size_t MaxPictureBytes = 2 * 1024 * 1024;
  static constexpr int PictureWidth = 960, PictureHeight = 540;

  struct Entry {
    std::string name, id;
  };

  // Writes the default feed and pictures when the folder has none. Throws std::runtime_error when
  // the folder cannot be written.
  PromotionFeed(const std::filesystem::path& dataDir, Log& log);

  void AddRoutes(HttpService& http);

  static std::filesystem::path Folder(const std::filesystem::path& dataDir) { return dataDir / "promotion"; }
  static const std::vector<Entry>& DefaultEntries();
  static std::string DefaultFeed();
  // Whether a name from an address may name a file here.
  static bool SafeName(const std::string& name);

 private:
  void WriteDefaults();

  std::filesystem::path folder_;
  Log& log_;
};

}  // namespace server
