/*
 * Serves the cross-promotion files straight from a folder on disk, after filling it with defaults
 * if it did not exist. The constructor does the filling and AddRoutes comes afterwards; the
 * handlers keep `this`, so the object must outlive the service's requests. A request goes from the
 * route pattern to SafeName to ReadBounded, and a failure at either step gives the same 404.
 */
#include "server/web/promotion_feed.hpp"

#include <httplib.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

#include "base/file_io.hpp"
#include "server/log.hpp"
#include "server/web/http_service.hpp"
#include "server/web/promotion_picture.hpp"

namespace server {

namespace {

// Reads at most `limit` bytes of a regular file; nothing when it is missing, not a plain file or
// larger than that.
std::optional<std::string> ReadBounded(const std::filesystem::path& file, std::size_t limit) {
  // The error code keeps these filesystem checks from throwing, so a path that cannot be examined
  // counts as missing. The size is compared before reading, so an oversized file is turned down
  // without loading it.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size > limit) return std::nullopt;
  return base::ReadWholeFile(file.string());
}

}  // namespace

const std::vector<PromotionFeed::Entry>& PromotionFeed::DefaultEntries() {
  static const std::vector<Entry> entries = {{"Gallopra Derby", "com.gallopra.derby"},
                                             {"Gallopra Stables", "com.gallopra.stables"},
                                             {"Gallopra Polo", "com.gallopra.polo"}};
  return entries;
}

std::string PromotionFeed::DefaultFeed() {
  nlohmann::json list = nlohmann::json::array();
  for (const Entry& e : DefaultEntries()) list.push_back({{"name", e.name}, {"id", e.id}});
  // nlohmann::json sorts the keys, so after the prefix true_0_ each record has "id" before "name",
  // whatever the order above.
  return "true_0_" + list.dump();
}

bool PromotionFeed::SafeName(const std::string& name) {
  // The check for ".." stands apart because single dots are allowed inside a name: "a.b" passes,
  // while "a..b" and ".a" do not.
  if (name.empty() || name.size() > 150 || name.front() == '.') return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'))
      return false;
  return name.find("..") == std::string::npos;
}

PromotionFeed::PromotionFeed(const std::filesystem::path& dataDir, Log& log) : folder_(Folder(dataDir)), log_(log) {
  std::error_code ec;
  // Only a folder that does not exist is filled: once it is there, even empty or with files
  // deleted, the operator's state is left alone.
  if (!std::filesystem::exists(folder_, ec)) WriteDefaults();
}

void PromotionFeed::WriteDefaults() {
  const std::string feed = DefaultFeed();
  for (const char* platform : {"json_android", "json_ios"}) {
    const auto file = folder_ / platform / (std::string(kGameAppId) + ".json");
    if (auto err = base::WriteFileAtomically(file.string(), feed))
      throw std::runtime_error("cannot write the promotion feed " + file.string() + ": " + *err);
  }
  for (const Entry& e : DefaultEntries()) {
    const auto bytes = PromotionPicture::Make(e.id, PictureWidth, PictureHeight);
    const auto file = folder_ / "android_Landscape" / (e.id + ".jpg");
    if (auto err = base::WriteFileAtomically(file.string(), std::string(bytes.begin(), bytes.end())))
      throw std::runtime_error("cannot write the promotion picture " + file.string() + ": " + *err);
  }
  log_.Info("wrote the default promotion feed to " + folder_.string());
}

void PromotionFeed::AddRoutes(HttpService& service) {
  service.SetRoutePolicy("/ad_images/", {1024, false});
  httplib::Server& http = service.Routes();
  // Copied into both handlers, which run after AddRoutes has returned.
  auto notFound = [](httplib::Response& res) {
    res.status = 404;
    res.set_content("not found", "text/plain");
  };
  http.Get(R"(/ad_images/(json_android|json_ios)/([^/]+)\.json)",
           [this, notFound](const httplib::Request& req, httplib::Response& res) {
             // Group 1 is the platform folder, which the pattern limits to two fixed names; group
             // 2 is the peer's own text and must pass SafeName before it becomes part of a path.
             const std::string name = req.matches[2];
             if (!SafeName(name)) return notFound(res);
             auto text = ReadBounded(folder_ / std::string(req.matches[1]) / (name + ".json"), MaxFeedBytes);
             if (!text) return notFound(res);
             res.set_content(*text, "application/json");
           });
  http.Get(R"(/ad_images/android_Landscape/([^/]+)\.jpg)",
           [this, notFound](const httplib::Request& req, httplib::Response& res) {
             const std::string name = req.matches[1];
             if (!SafeName(name)) return notFound(res);
             auto bytes = ReadBounded(folder_ / "android_Landscape" / (name + ".jpg"), MaxPictureBytes);
             if (!bytes) return notFound(res);
             res.set_content(*bytes, "image/jpeg");
           });
}

}  // namespace server
