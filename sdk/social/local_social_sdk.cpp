/*
 * Signs a user in, sends graph requests and fetches pictures over HTTP from the configured
 * directory. Each call checks what it needs on the caller's thread, does the blocking request on a
 * detached thread with copies of its inputs, and hands the result to the main-thread queue. Early
 * failures take the same queue, so callers get their answers in one way. The sign-in is restored
 * from the session file on construction and written back on each login or logout.
 */
#include "sdk/social/local_social_sdk.hpp"

#include <httplib.h>
#include <sys/stat.h>

#include <cctype>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "base/file_io.hpp"
#include "engine/graphics/image_codec.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/main_thread_queue.hpp"

namespace sdk::social {

using nlohmann::json;

// Held by shared_ptr in the SDK, its threads and its queued tasks, so it outlives the SDK. The
// queue is touched only under the lock while `alive` is true, so it must live as long as the SDK.
// Queued tasks read `alive` without the lock, so the SDK has to be destroyed on the thread that
// runs them.
struct LocalSocialSdk::Shared {
  std::mutex mutex;
  engine::MainThreadQueue* queue = nullptr;
  bool alive = true;

  // Hands `task` to the main thread unless the SDK is gone; the task itself checks again there,
  // since the SDK may be replaced between posting and running.
  void Post(std::function<void()> task, std::shared_ptr<Shared> self) {
    std::lock_guard lock(mutex);
    if (!alive) return;
    queue->Post([self = std::move(self), task = std::move(task)] {
      if (self->alive) task();
    });
  }
};

namespace {

// A member of a JSON object as text: empty when the member is absent or not a string. The session
// file and the directory's answers come from outside, and a member of another type (a number where
// a name belongs) must read as missing rather than throw out of the SDK.
std::string StringMember(const json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

struct Url {
  std::string origin;  // scheme://host:port
  std::string path;    // from the first '/' after the host
};

std::optional<Url> SplitUrl(const std::string& url) {
  auto scheme = url.find("://");
  // Compares everything before "://", so "https" is refused as well.
  if (scheme == std::string::npos || url.compare(0, scheme, "http") != 0) return std::nullopt;
  // For "http" the colon is at 4 and the search starts at 7, past both slashes, so it finds the
  // one that opens the path.
  auto slash = url.find('/', scheme + 3);
  if (slash == std::string::npos) return Url{url, "/"};
  return Url{url.substr(0, slash), url.substr(slash)};
}

struct HttpAnswer {
  std::string error;
  std::string body;
};

// The error text of a directory answer: its {"error":{"message":...}} when it has one.
std::string ErrorOf(const httplib::Result& res) {
  if (!res) return "the social directory did not answer (" + httplib::to_string(res.error()) + ")";
  // An empty text means success, and only status 200 counts as that.
  if (res->status == 200) return {};
  std::string message = "HTTP " + std::to_string(res->status);
  // With exceptions off, a malformed body gives a discarded value, which is not an object. A 404
  // carrying the message "no such user" reads "HTTP 404: no such user".
  auto parsed = json::parse(res->body, nullptr, false);
  if (parsed.is_object() && parsed.contains("error")) {
    if (const std::string detail = StringMember(parsed["error"], "message"); !detail.empty()) message += ": " + detail;
  }
  return message;
}

// Letters, digits and "-._~" stay; every other byte becomes %XX.
std::string PercentEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    // `c` is unsigned because isalnum is undefined for negative values. A space (0x20) becomes
    // "%20" and a slash "%2F", so an id stays one path segment.
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// The limit applies to connecting, reading and writing separately, so a whole request can take
// longer than `timeoutSeconds`.
std::unique_ptr<httplib::Client> MakeClient(const std::string& origin, int timeoutSeconds) {
  auto client = std::make_unique<httplib::Client>(origin);
  client->set_connection_timeout(timeoutSeconds, 0);
  client->set_read_timeout(timeoutSeconds, 0);
  client->set_write_timeout(timeoutSeconds, 0);
  return client;
}

}  // namespace

LocalSocialSdk::LocalSocialSdk(Config config, engine::MainThreadQueue& queue)
    : config_(std::move(config)), shared_(std::make_shared<Shared>()) {
  shared_->queue = &queue;
  LoadSession();
}

// Waits for a Post in progress; later ones find `alive` false and drop their task. Running threads
// are not joined.
LocalSocialSdk::~LocalSocialSdk() {
  std::lock_guard lock(shared_->mutex);
  shared_->alive = false;
}

// `work` runs on the new thread and must not use the SDK, which may be gone by then, nor throw,
// which would end the program. `done` runs from the queue after the `alive` check, so it may
// capture `this`. The result sits in a shared_ptr, so copying the queued task does not copy it.
template <class R>
void LocalSocialSdk::Background(std::function<R()> work, std::function<void(const R&)> done) {
  std::shared_ptr<Shared> shared = shared_;
  std::thread([shared, work = std::move(work), done = std::move(done)]() mutable {
    auto result = std::make_shared<R>(work());
    shared->Post([done = std::move(done), result] { done(*result); }, shared);
  }).detach();
}

void LocalSocialSdk::LoadSession() {
  if (config_.sessionFile.empty()) return;
  auto text = base::ReadWholeFile(config_.sessionFile);
  if (!text) return;
  auto parsed = json::parse(*text, nullptr, false);
  if (!parsed.is_object()) {
    engine::LogWarning("social sign-in file " + config_.sessionFile + " is unreadable; starting signed out");
    return;
  }
  std::string user = StringMember(parsed, "user_id");
  std::string token = StringMember(parsed, "access_token");
  // A profile that now names another social user starts signed out.
  if (user.empty() || token.empty() || user != config_.userId) return;
  // User and token are set and cleared together.
  signedInUser_ = std::move(user);
  accessToken_ = std::move(token);
}

// Signed out, it writes "{}", which LoadSession reads as no user, so a logout lasts across
// restarts. Mode 0600 keeps the token readable by the file's owner only. A failed write is logged
// and the sign-in in memory stays.
void LocalSocialSdk::SaveSession() const {
  if (config_.sessionFile.empty()) return;
  json session = json::object();
  if (IsLoggedIn()) session = {{"user_id", signedInUser_}, {"access_token", accessToken_}};
  if (auto error = base::WriteFileAtomically(config_.sessionFile, session.dump(), 0600))
    engine::LogWarning("the social sign-in could not be kept: " + *error);
}

// `initialized_` turns true when the queue runs the task, not when this call returns.
void LocalSocialSdk::Init(std::function<void()> onInitComplete) {
  std::shared_ptr<Shared> shared = shared_;
  shared->Post(
      [this, onInitComplete = std::move(onInitComplete)] {
        initialized_ = true;
        if (onInitComplete) onInitComplete();
      },
      shared);
}

// `done` gets nullopt when the directory did not answer, a result with `error` when it refused,
// and otherwise the raw JSON.
void LocalSocialSdk::LogInWithReadPermissions(std::vector<std::string> permissions,
                                              std::function<void(const std::optional<LoginResult>&)> done) {
  using Answer = std::optional<LoginResult>;
  if (config_.userId.empty()) {
    // There is no sign-in page to show here: the profile names its social user, or has none.
    shared_->Post([done = std::move(done)] { done(LoginResult{kNoSocialUser, false, {}}); }, shared_);
    return;
  }
  auto url = SplitUrl(config_.directoryUrl);
  if (!url) {
    shared_->Post(
        [done = std::move(done)] {
          done(LoginResult{"no social directory is configured", false, {}});
        },
        shared_);
    return;
  }
  json request = {{"user_id", config_.userId}, {"permissions", permissions}};
  int timeout = config_.timeoutSeconds;
  Background<Answer>(
      [url = *url, body = request.dump(), timeout]() -> Answer {
        auto client = MakeClient(url.origin, timeout);
        // The directory address must end in a slash: the path "/dir/" gives "/dir/login".
        auto res = client->Post(url.path + "login", body, "application/json");
        if (!res) return std::nullopt;
        LoginResult result;
        result.error = ErrorOf(res);
        if (result.error.empty()) result.rawResult = res->body;
        return result;
      },
      [this, done = std::move(done)](const Answer& answer) {
        if (answer && answer->error.empty()) {
          auto parsed = json::parse(answer->rawResult, nullptr, false);
          std::string user = StringMember(parsed, "user_id");
          std::string token = StringMember(parsed, "access_token");
          // Unless both members are there, the earlier sign-in stays. The new one is stored before
          // `done` runs, so the callback already sees it.
          if (!user.empty() && !token.empty()) {
            signedInUser_ = std::move(user);
            accessToken_ = std::move(token);
            SaveSession();
          }
        }
        done(answer);
      });
}

// Local only: the directory is not told.
void LocalSocialSdk::LogOut() {
  signedInUser_.clear();
  accessToken_.clear();
  SaveSession();
}

void LocalSocialSdk::API(const std::string& query, HttpMethod method, std::function<void(const GraphResult&)> done,
                         const FormData* form) {
  auto url = SplitUrl(config_.directoryUrl);
  if (!IsLoggedIn() || !url) {
    std::string why = !url ? "no social directory is configured" : "no user is signed in";
    shared_->Post([done = std::move(done), why] { done(GraphResult{why, {}, nullptr}); }, shared_);
    return;
  }
  // "/me" and "me" both end in "graph/me"; one leading slash is dropped.
  std::string path = url->path + "graph/" + (query.starts_with('/') ? query.substr(1) : query);
  // The token is copied now, so a logout does not change a request under way.
  httplib::Headers headers = {{"Authorization", "Bearer " + accessToken_}};
  httplib::MultipartFormDataItems items;
  if (form) {
    // The items own copies of the form's contents, so the caller may release `form` once this call
    // returns.
    for (auto& f : form->files)
      items.push_back({f.field, std::string(f.bytes.begin(), f.bytes.end()), f.fileName, f.contentType});
    for (auto& [name, value] : form->fields) items.push_back({name, value, "", ""});
  }
  int timeout = config_.timeoutSeconds;
  Background<GraphResult>(
      [origin = url->origin, path, headers, items, method, timeout]() {
        auto client = MakeClient(origin, timeout);
        auto res = method == HttpMethod::Get ? client->Get(path, headers) : client->Post(path, headers, items);
        GraphResult result;
        result.error = ErrorOf(res);
        // Filled for error answers too, unlike in the login, so the caller can read the body that
        // came with a failure.
        if (res) result.rawResult = res->body;
        return result;
      },
      std::move(done));
}

// User "a b" at 64x64 gives "picture/a%20b?width=64&height=64" after the directory address.
std::string LocalSocialSdk::PictureUrl(const std::string& userId, int width, int height) const {
  return config_.directoryUrl + "picture/" + PercentEncode(userId) + "?width=" + std::to_string(width) +
         "&height=" + std::to_string(height);
}

// Needs no sign-in and sends no token, as the address may lie outside the directory.
void LocalSocialSdk::GetPicture(const std::string& address, std::function<void(const GraphResult&)> done) {
  auto url = SplitUrl(address);
  if (!url) {
    shared_->Post(
        [done = std::move(done), address] {
          done(GraphResult{"not a picture address: " + address, {}, {}});
        },
        shared_);
    return;
  }
  int timeout = config_.timeoutSeconds;
  Background<GraphResult>(
      [url = *url, timeout]() {
        auto client = MakeClient(url.origin, timeout);
        auto res = client->Get(url.path);
        GraphResult result;
        result.error = ErrorOf(res);
        if (result.error.empty()) {
          std::string why;
          // Decoded on the background thread, which spares the main thread the work. A 200 answer
          // that is no picture ends as an error with the decoder's reason.
          result.texture = engine::ImageCodec::Decode(res->body, &why);
          if (!result.texture) result.error = why;
        }
        return result;
      },
      std::move(done));
}

}  // namespace sdk::social
