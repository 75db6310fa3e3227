#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/texture.hpp"

namespace engine {
class World;
}

namespace sdk::social {

// The answer to a sign-in request. `rawResult` is the JSON text of a successful sign-in, an object
// whose "user_id" is the signed-in user's id (and "access_token", "granted_permissions").
struct LoginResult {
  std::string error;  // empty when the sign-in went through
  bool cancelled = false;
  std::string rawResult;
};

// The answer to a graph request or a picture download.
struct GraphResult {
  std::string error;           // empty on success
  std::string rawResult;       // the answer's text (JSON for graph requests)
  engine::TexturePtr texture;  // picture downloads: the decoded picture
};

enum class HttpMethod { Get, Post };

// A multipart form for a POST graph request.
struct FormData {
  struct File {
    std::string field;
    std::string fileName;
    std::string contentType;
    std::vector<uint8_t> bytes;
  };
  std::vector<File> files;
  std::vector<std::pair<std::string, std::string>> fields;
};

// The social network as the game sees it: initialisation, the signed-in state, sign-in with read
// permissions, graph requests ("/me?fields=name,id", "me/photos") and profile pictures.
//
// Every completion handler runs later on the main thread of the world the SDK belongs to (never
// inside the call that started it), and never after that world has been destroyed.
class SocialSdk {
 public:
  virtual ~SocialSdk() = default;

  virtual void Init(std::function<void()> onInitComplete) = 0;
  virtual bool IsInitialized() const = 0;
  // Whether a user is signed in; the sign-in is remembered across runs.
  virtual bool IsLoggedIn() const = 0;
  virtual std::string UserId() const = 0;
  // The handler gets nothing when no answer could be had at all.
  virtual void LogInWithReadPermissions(std::vector<std::string> permissions,
                                        std::function<void(const std::optional<LoginResult>&)> done) = 0;
  virtual void LogOut() = 0;
  // `query` is a graph path with its parameters, with or without the leading '/'.
  virtual void API(const std::string& query, HttpMethod method, std::function<void(const GraphResult&)> done,
                   const FormData* form = nullptr) = 0;
  // Where the picture of a user at the given size is fetched from.
  virtual std::string PictureUrl(const std::string& userId, int width, int height) const = 0;
  // Fetches a picture address (GET); the result holds the decoded picture.
  virtual void GetPicture(const std::string& url, std::function<void(const GraphResult&)> done) = 0;

  // The SDK of the world current on this thread. Without an installed one it is a local SDK with
  // no social user: it initialises, and every sign-in fails with an error that says so.
  static SocialSdk& Current();
  static void Install(engine::World& world, std::unique_ptr<SocialSdk> sdk);
};

}  // namespace sdk::social
