#pragma once

#include <memory>
#include <string>

#include "sdk/social/social_sdk.hpp"

namespace engine {
class MainThreadQueue;
}

namespace sdk::social {

// The social SDK of this machine: it talks to the social directory that gallopra-server serves
// over HTTP (users, friendships, generated profile pictures). The user a client is comes from
// its profile; a client without one is never signed in, and its sign-ins fail with kNoSocialUser.
//
// The sign-in (user id and access token) is kept in `sessionFile` (owner-only), so the next run
// starts signed in, as with a real social network.
class LocalSocialSdk : public SocialSdk {
 public:
  static constexpr const char* kNoSocialUser =
      "no social account is set for this profile (start the game with --social-user ID)";

  struct Config {
    std::string directoryUrl;  // "http://127.0.0.1:PORT/social/"; empty: no directory
    std::string userId;        // the profile's social user; empty: none
    std::string sessionFile;   // empty: the sign-in lasts for this run only
    int timeoutSeconds = 5;
  };

  // Handlers are posted to `queue`, the main-thread queue of the world that owns this SDK.
  LocalSocialSdk(Config config, engine::MainThreadQueue& queue);
  ~LocalSocialSdk() override;

  void Init(std::function<void()> onInitComplete) override;
  bool IsInitialized() const override { return initialized_; }
  bool IsLoggedIn() const override { return !accessToken_.empty(); }
  std::string UserId() const override { return IsLoggedIn() ? signedInUser_ : std::string(); }
  void LogInWithReadPermissions(std::vector<std::string> permissions,
                                std::function<void(const std::optional<LoginResult>&)> done) override;
  void LogOut() override;
  void API(const std::string& query, HttpMethod method, std::function<void(const GraphResult&)> done,
           const FormData* form = nullptr) override;
  std::string PictureUrl(const std::string& userId, int width, int height) const override;
  void GetPicture(const std::string& url, std::function<void(const GraphResult&)> done) override;

  const Config& config() const { return config_; }

 private:
  struct Shared;
  void LoadSession();
  void SaveSession() const;
  // Runs `work` on a thread of its own and hands its outcome to the main thread.
  template <class R>
  void Background(std::function<R()> work, std::function<void(const R&)> done);

  Config config_;
  std::shared_ptr<Shared> shared_;
  bool initialized_ = false;
  std::string signedInUser_;
  std::string accessToken_;
};

}  // namespace sdk::social
