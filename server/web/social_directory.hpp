#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace httplib {
class Server;
}

namespace server {

class HttpService;
class Log;

// The social network of this machine, for the client's social SDK: users with ids and names,
// their friendships and generated profile pictures, served over the HTTP side service under
// /social/. Seeded from a JSON file in the data folder (a small default one is written when there
// is none):
//
//   {"users": [{"id": "100001", "name": "Amira Stone"}, ...],
//    "friendships": [["100001", "100002"], ...]}
//
// Routes:
//   POST /social/login             {"user_id": ID, "permissions": [...]} -> {"user_id", "access_token",
//                                  "granted_permissions"}
//   GET  /social/graph/me?fields=  name, id, friends.fields(name,id,picture)  (Bearer token)
//   POST /social/graph/me/photos   multipart form with the file "image" and the text "message"
//   GET  /social/picture/ID?width=W&height=H  a PNG
//
// An access token names its user and carries an HMAC of the id under a secret kept in the data
// folder, so tokens survive restarts and cannot be made up for another user. The directory stands
// in for a real social network for local play: who a client is comes from the client's own
// profile, and anyone who reaches /social/login gets a token for any user. So its routes answer
// callers on this machine only, unless the operator opens them (social_directory_open).
//
// The users and friendships never change after loading, so the HTTP threads read them freely.
class SocialDirectory {
 public:
  struct User {
    std::string id;
    std::string name;
    std::set<std::string> friends;
  };

  static constexpr int MinPictureSide = 16;
  static constexpr int MaxPictureSide = 512;

  // Reads `seedFile` (writing the default seed first when it does not exist) and the token secret
  // beside it. Throws std::runtime_error with a message for the operator when the seed is broken.
  SocialDirectory(const std::filesystem::path& dataDir, Log& log);

  static constexpr std::size_t MaxRequestBytes = 4 * 1024;  // every route but the photo upload
  static constexpr std::size_t MaxPhotoBytes = 4 * 1024 * 1024;
  static constexpr int MaxJsonDepth = 8;

  // Adds the routes under /social/ with their body limits; `openToAll` lets callers on other
  // machines in.
  void AddRoutes(HttpService& http, bool openToAll);

  const User* Find(std::string_view id) const;
  std::vector<const User*> FriendsOf(const User& user) const;
  std::string TokenFor(std::string_view userId) const;
  // The user a token belongs to, or nothing for a token that is malformed or forged.
  const User* UserOfToken(std::string_view token) const;

  static std::filesystem::path SeedFile(const std::filesystem::path& dataDir) { return dataDir / "social_users.json"; }
  static std::string DefaultSeed();

 private:
  void Load(const std::string& text, const std::filesystem::path& file);
  void LoadSecret(const std::filesystem::path& file);
  std::string Mac(std::string_view userId) const;

  Log& log_;
  std::map<std::string, User, std::less<>> users_;
  std::vector<std::uint8_t> secret_;
  std::atomic<std::uint64_t> photos_{0};
};

}  // namespace server
