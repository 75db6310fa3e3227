#pragma once
// A social SDK whose answers the test decides: signed in or not, sign-ins that go through, are
// cancelled or fail, graph answers by query and pictures by address. Answers arrive on a later
// frame through the world's main-thread queue, as the real SDK's do.
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/platform/main_thread_queue.hpp"
#include "sdk/social/social_sdk.hpp"

namespace logintest {

class FakeSocialSdk : public sdk::social::SocialSdk {
 public:
  using LoginResult = sdk::social::LoginResult;
  using GraphResult = sdk::social::GraphResult;

  explicit FakeSocialSdk(engine::World& world) : queue_(world.mainThreadQueue()) {}

  // What the test scripts.
  bool loggedIn = false;
  std::string userId = "100001";
  std::optional<LoginResult> loginAnswer = LoginResult{{}, false, R"({"user_id":"100001","access_token":"t"})"};
  std::map<std::string, GraphResult> graph;     // by query
  std::map<std::string, GraphResult> pictures;  // by address
  bool holdPictures = false;                    // keep picture answers until ReleasePictures

  // What the game asked for.
  std::vector<std::vector<std::string>> loginRequests;
  std::vector<std::string> queries;
  std::vector<std::string> pictureRequests;
  std::vector<sdk::social::FormData> forms;

  void Init(std::function<void()> done) override {
    queue_.Post([this, done] {
      initialized_ = true;
      done();
    });
  }
  bool IsInitialized() const override { return initialized_; }
  bool IsLoggedIn() const override { return loggedIn; }
  std::string UserId() const override { return loggedIn ? userId : std::string(); }
  void LogInWithReadPermissions(std::vector<std::string> permissions,
                                std::function<void(const std::optional<LoginResult>&)> done) override {
    loginRequests.push_back(permissions);
    auto answer = loginAnswer;
    queue_.Post([this, done, answer] {
      if (answer && answer->error.empty() && !answer->cancelled) loggedIn = true;
      done(answer);
    });
  }
  void LogOut() override { loggedIn = false; }
  void API(const std::string& query, sdk::social::HttpMethod, std::function<void(const GraphResult&)> done,
           const sdk::social::FormData* form) override {
    queries.push_back(query);
    if (form) forms.push_back(*form);
    auto it = graph.find(query);
    GraphResult answer = it != graph.end() ? it->second : GraphResult{"no scripted answer for " + query, {}, {}};
    queue_.Post([done, answer] { done(answer); });
  }
  std::string PictureUrl(const std::string& id, int w, int h) const override {
    return "pic://" + id + "/" + std::to_string(w) + "x" + std::to_string(h);
  }
  void GetPicture(const std::string& url, std::function<void(const GraphResult&)> done) override {
    pictureRequests.push_back(url);
    auto it = pictures.find(url);
    GraphResult answer = it != pictures.end() ? it->second : GraphResult{"no such picture", {}, {}};
    held_.push_back([done, answer] { done(answer); });
    if (!holdPictures) ReleasePictures();
  }
  // Answers the held picture requests, newest first when asked (an older answer arriving late).
  void ReleasePictures(bool newestFirst = false) {
    if (newestFirst) std::reverse(held_.begin(), held_.end());
    for (auto& h : held_) queue_.Post(h);
    held_.clear();
  }

 private:
  engine::MainThreadQueue& queue_;
  bool initialized_ = false;
  std::vector<std::function<void()>> held_;
};

}  // namespace logintest
