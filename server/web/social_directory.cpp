/*
 * Holds a set of users and friendships read from a seed file and serves them as a small social
 * graph over HTTP. The constructor writes a default seed if there is none, loads the users, then
 * loads or makes the secret behind the tokens; AddRoutes comes after. A login answers with a token
 * of the form id:MAC, which later requests send back in the Authorization header and UserOfToken
 * turns into a User again. The handlers read users_ without a lock, relying on it staying
 * unchanged once constructed, and they keep `this`, so the object must outlive the service's
 * requests.
 */
#include "server/web/social_directory.hpp"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "base/file_io.hpp"
#include "server/log.hpp"
#include "server/web/http_service.hpp"
#include "server/web/json_limits.hpp"
#include "server/web/social_picture.hpp"

namespace server {

using nlohmann::json;

namespace {

constexpr std::size_t kMaxIdChars = 64;
constexpr std::size_t kMaxNameChars = 64;

// Other code leans on this character set: with no ':' in an id, the last colon of a token parts id
// from MAC, and the pattern of the picture route allows the same characters, so an accepted id can
// be asked for there.
bool ValidId(std::string_view id) {
  return !id.empty() && id.size() <= kMaxIdChars &&
         id.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_.-") ==
             std::string_view::npos;
}

std::string ReadAll(const std::filesystem::path& file) {
  auto text = base::ReadWholeFile(file.string());
  if (!text) throw std::runtime_error("Cannot read " + file.string());
  return std::move(*text);
}

void Fail(httplib::Response& res, int status, const std::string& message) {
  res.status = status;
  res.set_content(json{{"error", {{"message", message}}}}.dump(), "application/json");
}

// "name,id,friends.fields(name,id,picture)" -> {"name", "id", "friends"}: top-level names only.
std::set<std::string> TopLevelFields(const std::string& fields) {
  // Commas split only at depth 0, and flush then cuts each piece at its first '.' or '('. So
  // "id,friends.fields(name,id)" falls into "id" and "friends.fields(name,id)", which give "id"
  // and "friends"; the inner "name" does not count as asked for. Empty pieces are skipped.
  std::set<std::string> out;
  std::string current;
  int depth = 0;
  auto flush = [&] {
    auto dot = current.find_first_of(".(");
    std::string name = current.substr(0, dot);
    if (!name.empty()) out.insert(name);
    current.clear();
  };
  for (char c : fields) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) {
      flush();
      continue;
    }
    if (c != ' ') current += c;
  }
  flush();
  return out;
}

std::string Hex(const unsigned char* bytes, std::size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

}  // namespace

std::string SocialDirectory::DefaultSeed() {
  json users = json::array();
  const char* names[] = {"Amira Stone", "Bruno Vale", "Chen Wei", "Dara Okoye", "Elin Berg", "Farid Haddad"};
  std::vector<std::string> ids;
  for (int i = 0; i < 6; ++i) {
    ids.push_back(std::to_string(100001 + i));
    users.push_back({{"id", ids.back()}, {"name", names[i]}});
  }
  json friendships = json::array();
  // Starting b at a + 1 lists each pair once and pairs no user with itself: 6 users give 15
  // friendships, which Load makes mutual.
  for (std::size_t a = 0; a < ids.size(); ++a)
    for (std::size_t b = a + 1; b < ids.size(); ++b) friendships.push_back({ids[a], ids[b]});
  return json{{"users", users}, {"friendships", friendships}}.dump(2) + "\n";
}

SocialDirectory::SocialDirectory(const std::filesystem::path& dataDir, Log& log) : log_(log) {
  const auto file = SeedFile(dataDir);
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    if (auto error = base::WriteFileAtomically(file.string(), DefaultSeed()))
      throw std::runtime_error("Cannot write the social directory seed: " + *error);
    log_.Info("wrote a default social directory to " + file.string());
  }
  // The seed is read back even when it was just written, so the default passes the same checks as
  // an operator's file.
  Load(ReadAll(file), file);
  LoadSecret(dataDir / "social_secret.bin");
  log_.Info("social directory: " + std::to_string(users_.size()) + " users from " + file.string());
}

// A bad entry throws with the file's name, so a damaged seed stops the construction instead of
// yielding half a directory. Users go in first because friendships are looked up in users_.
void SocialDirectory::Load(const std::string& text, const std::filesystem::path& file) {
  const std::string where = file.string() + ": ";
  // With exceptions off, a syntax error yields a discarded value, which is not an object and so
  // fails the next check.
  auto seed = json::parse(text, nullptr, false);
  if (!seed.is_object() || !seed.contains("users") || !seed["users"].is_array())
    throw std::runtime_error(where + "expected an object with a \"users\" list");
  for (auto& u : seed["users"]) {
    if (!u.is_object() || !u.contains("id") || !u["id"].is_string() || !u.contains("name") || !u["name"].is_string())
      throw std::runtime_error(where + "every user needs a text \"id\" and \"name\"");
    User user{u["id"].get<std::string>(), u["name"].get<std::string>(), {}};
    if (!ValidId(user.id))
      throw std::runtime_error(where + "user id \"" + user.id + "\" must be 1 to 64 letters, digits, '_', '.' or '-'");
    if (user.name.empty() || user.name.size() > kMaxNameChars)
      throw std::runtime_error(where + "the name of user " + user.id + " must be 1 to 64 bytes");
    if (users_.contains(user.id)) throw std::runtime_error(where + "user id " + user.id + " is given twice");
    users_.emplace(user.id, std::move(user));
  }
  if (seed.contains("friendships")) {
    if (!seed["friendships"].is_array()) throw std::runtime_error(where + "\"friendships\" must be a list of pairs");
    for (auto& pair : seed["friendships"]) {
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
        throw std::runtime_error(where + "a friendship is a pair of user ids");
      auto a = users_.find(pair[0].get<std::string>());
      auto b = users_.find(pair[1].get<std::string>());
      if (a == users_.end() || b == users_.end())
        throw std::runtime_error(where + "friendship " + pair.dump() + " names an unknown user");
      // A user paired with itself is passed over without an error. Other pairs are entered on both
      // sides, so one direction in the file is enough.
      if (a == b) continue;
      a->second.friends.insert(b->first);
      b->second.friends.insert(a->first);
    }
  }
}

// Keeps a stored secret so that tokens survive a restart. A missing file, or one under 32 bytes,
// is replaced by 32 new random bytes, and tokens made with a former secret are then no longer
// accepted.
void SocialDirectory::LoadSecret(const std::filesystem::path& file) {
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    std::string bytes = ReadAll(file);
    if (bytes.size() >= 32) {
      secret_.assign(bytes.begin(), bytes.end());
      return;
    }
    log_.Warning("the social token secret " + file.string() + " is too short; making a new one");
  }
  secret_.resize(32);
  if (RAND_bytes(secret_.data(), static_cast<int>(secret_.size())) != 1)
    throw std::runtime_error("no randomness for the social token secret");
  // Owner-only from the moment it exists, like the private key.
  if (auto error = base::WriteFileAtomically(file.string(), std::string(secret_.begin(), secret_.end()), 0600))
    throw std::runtime_error("Cannot write the social token secret: " + *error);
}

// HMAC-SHA256 gives 32 bytes, so the result is 64 hex digits; `out` has room for the largest
// digest OpenSSL makes.
std::string SocialDirectory::Mac(std::string_view userId) const {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha256(), secret_.data(), static_cast<int>(secret_.size()),
       reinterpret_cast<const unsigned char*>(userId.data()), userId.size(), out, &len);
  return Hex(out, len);
}

std::string SocialDirectory::TokenFor(std::string_view userId) const { return std::string(userId) + ":" + Mac(userId); }

// Gives null for a token without a colon, with a wrong MAC, or for a user no longer in the seed.
// The MAC depends on the id and the secret alone, so it can be computed afresh here and no list of
// issued tokens is needed.
const SocialDirectory::User* SocialDirectory::UserOfToken(std::string_view token) const {
  auto colon = token.rfind(':');
  if (colon == std::string_view::npos) return nullptr;
  const std::string_view id = token.substr(0, colon), mac = token.substr(colon + 1);
  const std::string expected = Mac(id);
  // The lengths must match first, because CRYPTO_memcmp reads the same count from both sides; its
  // running time does not depend on where the bytes differ.
  if (mac.size() != expected.size() || CRYPTO_memcmp(mac.data(), expected.data(), mac.size()) != 0) return nullptr;
  return Find(id);
}

const SocialDirectory::User* SocialDirectory::Find(std::string_view id) const {
  auto it = users_.find(id);
  return it == users_.end() ? nullptr : &it->second;
}

std::vector<const SocialDirectory::User*> SocialDirectory::FriendsOf(const User& user) const {
  std::vector<const User*> out;
  for (auto& id : user.friends)
    if (auto* f = Find(id)) out.push_back(f);
  return out;
}

void SocialDirectory::AddRoutes(HttpService& service, bool openToAll) {
  service.SetRoutePolicy("/social/", {MaxRequestBytes, !openToAll});
  // Longer than the prefix above, so it wins for photo uploads and gives them a body limit of
  // their own.
  service.SetRoutePolicy("/social/graph/me/photos", {MaxPhotoBytes, !openToAll});
  httplib::Server& http = service.Routes();
  // On failure the 401 is already written, so a caller only has to return on null. The 7 is the
  // length of "Bearer " with its space.
  auto signedIn = [this](const httplib::Request& req, httplib::Response& res) -> const User* {
    const std::string auth = req.get_header_value("Authorization");
    const User* user = auth.starts_with("Bearer ") ? UserOfToken(std::string_view(auth).substr(7)) : nullptr;
    if (!user) Fail(res, 401, "a valid access token is needed");
    return user;
  };

  http.Post("/social/login", [this](const httplib::Request& req, httplib::Response& res) {
    if (const auto problem = CheckJsonLimits(req.body, MaxRequestBytes, MaxJsonDepth); !problem.empty())
      return Fail(res, 400, problem);
    auto body = json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.contains("user_id") || !body["user_id"].is_string())
      return Fail(res, 400, "expected {\"user_id\": ID, \"permissions\": [...]}");
    const User* user = Find(body["user_id"].get<std::string>());
    if (!user) return Fail(res, 404, "no such user");
    json granted = json::array();
    // Permissions are optional: the strings asked for are handed back as granted, and entries of
    // other types are dropped.
    if (body.contains("permissions") && body["permissions"].is_array())
      for (auto& p : body["permissions"])
        if (p.is_string()) granted.push_back(p);
    res.set_content(
        json{{"user_id", user->id}, {"access_token", TokenFor(user->id)}, {"granted_permissions", granted}}.dump(),
        "application/json");
    log_.Info("social sign-in of user " + user->id);
  });

  http.Get("/social/graph/me", [this, signedIn](const httplib::Request& req, httplib::Response& res) {
    const User* user = signedIn(req, res);
    if (!user) return;
    auto fields = TopLevelFields(req.has_param("fields") ? req.get_param_value("fields") : "name,id");
    json answer = json::object();
    if (fields.contains("id")) answer["id"] = user->id;
    if (fields.contains("name")) answer["name"] = user->name;
    if (fields.contains("friends")) {
      json data = json::array();
      for (const User* f : FriendsOf(*user)) {
        data.push_back({{"name", f->name},
                        {"id", f->id},
                        {"picture", {{"data", {{"url", "/social/picture/" + f->id + "?width=50&height=50"}}}}}});
      }
      answer["friends"] = {{"data", data}, {"summary", {{"total_count", data.size()}}}};
    }
    res.set_content(answer.dump(), "application/json");
  });

  http.Post("/social/graph/me/photos", [this, signedIn](const httplib::Request& req, httplib::Response& res) {
    const User* user = signedIn(req, res);
    if (!user) return;
    if (!req.has_file("image") || req.get_file_value("image").content.empty())
      return Fail(res, 400, "the form needs a file \"image\"");
    const auto& image = req.get_file_value("image");
    // One counter serves all users, so with n = 7 user 100001 gets the id 100001_7. The picture
    // itself is not kept here; only its size is logged.
    const std::uint64_t n = ++photos_;
    log_.Info("social user " + user->id + " shared a picture of " + std::to_string(image.content.size()) + " bytes");
    res.set_content(json{{"id", user->id + "_" + std::to_string(n)}}.dump(), "application/json");
  });

  http.Get(R"(/social/picture/([A-Za-z0-9_.\-]+))", [this](const httplib::Request& req, httplib::Response& res) {
    const User* user = Find(req.matches[1].str());
    if (!user) return Fail(res, 404, "no such user");
    auto side = [&](const char* name) {
      int v = 128;
      if (req.has_param(name)) {
        try {
          // stoi throws on text and on overflow alike, so "abc" and "99999999999" both give 128,
          // while a number that fits an int but lies outside the bounds is moved to the nearer
          // bound.
          v = std::stoi(req.get_param_value(name));
        } catch (const std::exception&) {
          v = 128;
        }
      }
      return std::clamp(v, MinPictureSide, MaxPictureSide);
    };
    const auto png = SocialPicture::Make(user->id, side("width"), side("height"));
    res.set_content(std::string(png.begin(), png.end()), "image/png");
  });
}

}  // namespace server
