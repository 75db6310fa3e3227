/*
 * Drives the push relay on the friend canvas against a real HTTP server on the loopback address
 * and a fake push SDK. RelayTest::SetUp points the build settings at FakeWeb, supplies the RSA key
 * and delivers a sign-in with a personal account; the tests then open the menu that holds the
 * relay. FakeWeb answers on its own thread and writes requests down under a mutex, so a test pumps
 * world frames until the expected ones have arrived before it compares them. Outgoing messages
 * start from FriendListing's events, incoming ones from the fake SDK's Deliver.
 */
#include "game/friends/os_wala_kaam.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>
#include <thread>

#include "crypto/base64.hpp"
#include "engine/core/object_api.hpp"
#include "engine/platform/resources.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/ui/text.hpp"
#include "friends_fixture.hpp"
#include "game/core/build_settings.hpp"
#include "game/core/pref_keys.hpp"
#include "game/login/login_manager.hpp"
#include "game/login/rsa.hpp"
#include "net/login_subjects.hpp"
#include "tests/support/test_key.hpp"

namespace {

using namespace friendstest;
using roomstest::Payload;
using roomstest::Received;

// The server's web services as far as the relay needs them: the token script and the relay script,
// each request written down.
class FakeWeb {
 public:
  // `query` keeps the text after '?' still percent-encoded, while `params` holds the decoded
  // values, so a test can check the exact escaping and the meaning separately.
  struct Request {
    std::string path, query, body, authorization;
    std::multimap<std::string, std::string> params;
  };
  // Read on the server thread without the lock, so set it before the menu opens and the token
  // request goes out.
  int tokenStatus = 200;

  FakeWeb() {
    server_.Post("/push_token.php", [this](const httplib::Request& q, httplib::Response& r) {
      Record(q);
      r.status = tokenStatus;
      // The answer ends in a line break, yet the tests expect "tok-1" and "Bearer tok-1": the
      // relay has to strip it.
      r.set_content(tokenStatus == 200 ? "tok-1\n" : "refused", "text/plain");
    });
    server_.Get("/gallopra.php", [this](const httplib::Request& q, httplib::Response& r) {
      Record(q);
      r.set_content("sent", "text/plain");
    });
    // Binding comes before the thread starts, so port_ already holds the chosen free port when
    // base() is first called.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until stop(), hence the thread. The loop below holds the
    // constructor until the server runs, so neither a request nor stop() can come too early.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // stop() makes the listening call return; the join must follow, as destroying a joinable
  // std::thread ends the program.
  ~FakeWeb() {
    server_.stop();
    thread_.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  // Returns a copy made under the lock, so a caller can walk it while the server thread appends.
  std::vector<Request> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // Takes no lock itself: requests() does, and locking the same std::mutex twice on one thread is
  // not allowed.
  size_t count(const std::string& path) {
    size_t n = 0;
    for (auto& r : requests())
      if (r.path == path) ++n;
    return n;
  }

 private:
  void Record(const httplib::Request& q) {
    std::lock_guard lock(mutex_);
    std::string query;
    // The target is still undecoded: "/gallopra.php?tago=9&wtag=fbid" gives "tago=9&wtag=fbid".
    // Without a '?', as in a plain POST, the query stays empty.
    if (auto at = q.target.find('?'); at != std::string::npos) query = q.target.substr(at + 1);
    requests_.push_back(
        {q.path, query, q.body, q.get_header_value("Authorization"), {q.params.begin(), q.params.end()}});
  }
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Request> requests_;
};

class RelayTest : public FriendsTest {
 protected:
  // A member, so it is already listening when SetUp asks for its address.
  FakeWeb web;

  void SetUp() override {
    FriendsTest::SetUp();
    auto& b = game::BuildSettings::Current();
    b.webBaseUrl = web.base();
    b.pushAppId = "relay-app";
    world.resources().SetText("PublicKey", testing_support::TestKeyXml());
    // The key text is set before the component exists, and a frame runs before the sign-in that
    // follows.
    engine::GameObject::Create("Rsa")->AddComponent<game::Rsa>();
    world.RunFrame();
    // A personal account signs in: the token is asked for with its name and password.
    engine::Prefs::SetInt(game::PrefKeys::LoginType, 3);
    // The spaces and the '&' would split or garble an unescaped form or query, so this name also
    // tests the escaping.
    engine::Prefs::SetString(game::PrefKeys::username, "Ann & Co");
    engine::Prefs::SetString(game::PrefKeys::password, "s3cret");
    // The base fixture signed in before these preferences were stored, so the login success is
    // delivered again.
    game::LoginManager::OnDataHandler(
        Received(net::LoginSubjects::LoginSuccess, Payload([](auto& w) { w.WriteInt64(5000).WriteString("acc1"); })));
  }

  bool Until(const std::function<bool()>& done) { return gametest::PumpUntil(world, done, 5); }
  // Call it only while the menu's canvas exists: the result of Find is used directly.
  game::osWalaKaam* Relay() { return engine::GameObject::Find("FriendCanvas")->GetComponent<game::osWalaKaam>(); }
};

TEST_F(RelayTest, SignInTagsTheDeviceWithTheAccountAndFetchesTheToken) {
  OpenMenu();
  EXPECT_EQ(push->appId, "relay-app");
  EXPECT_EQ(push->display, sdk::push::ForegroundDisplay::None);
  // Compares the whole map, so an extra tag fails too. The relay query names the same tag in wtag.
  EXPECT_EQ(push->tags, (std::map<std::string, std::string>{{"fbid", "acc1"}}));
  ASSERT_TRUE(Until([&] { return push->token == "tok-1"; }));
  auto token = web.requests().at(0);
  EXPECT_EQ(token.path, "/push_token.php");
  EXPECT_EQ(token.params.find("user")->second, "Ann & Co");
  // The password travels as Base64 of an RSA cipher text. The form escaping is already undone
  // here; a '+' sent unescaped would have become a space and spoilt the cipher.
  auto cipher = crypto::Base64::Decode(token.params.find("pass")->second);
  ASSERT_TRUE(cipher);
  auto plain = testing_support::TestKey().Decrypt(*cipher);
  ASSERT_TRUE(plain);
  EXPECT_EQ(std::string(plain->begin(), plain->end()), "s3cret");

  // Signing out removes the panel, and the token with it.
  engine::Destroy(engine::GameObject::Find("FriendCanvas"));
  world.RunFrame();
  EXPECT_EQ(push->token, "");
}

// A greeting sent before the token came waits for it; every value reaches the relay intact.
TEST_F(RelayTest, GreetingsAndInvitationsGoThroughTheRelayWithTheToken) {
  OpenMenu();
  // The id "9" becomes tago, 4 becomes maqsad, and "notfb" is joined to the sender's name as mago.
  game::FriendListing::TellFriendOnline().Raise("9", "notfb", 4);
  // Here the fourth argument is handed on unchanged as mago, and the last one becomes maqsad.
  game::FriendListing::onFbFriendJoinRequest().Raise("9", "notfb", "", "notfb-12-500-Ann & Co", 1);
  ASSERT_TRUE(Until([&] { return web.count("/gallopra.php") == 2; }));
  auto requests = web.requests();
  std::vector<FakeWeb::Request> relayed;
  for (auto& r : requests)
    if (r.path == "/gallopra.php") relayed.push_back(r);
  // The two requests travel side by side, so either may arrive first: the greeting first here.
  ASSERT_EQ(relayed.size(), 2u);
  if (relayed[0].query.find("maqsad=4") == std::string::npos) std::swap(relayed[0], relayed[1]);
  EXPECT_EQ(relayed[0].authorization, "Bearer tok-1");
  EXPECT_EQ(relayed[1].authorization, "Bearer tok-1");
  // Compared undecoded to pin the escaping: a space must be %20 and not '+', and the '&' inside
  // the name must be %26 or it would start a new parameter.
  EXPECT_EQ(relayed[0].query,
            "tago=9&msgo=Hi%2C%20Ann%20%26%20Co%20is%20Online...&wtag=fbid&maqsad=4&mago=Ann%20%26%20Co_notfb");
  // The parameter must be present, since the result of find is dereferenced unchecked.
  auto param = [](const FakeWeb::Request& r, const char* k) { return r.params.find(k)->second; };
  EXPECT_EQ(param(relayed[1], "msgo"), "Hi, Ann & Co Challenge you for game... ");
  EXPECT_EQ(param(relayed[1], "maqsad"), "1");
  EXPECT_EQ(param(relayed[1], "mago"), "notfb-12-500-Ann & Co");
  EXPECT_EQ(Relay()->friendFBid, "9");
}

TEST_F(RelayTest, WithoutATokenNothingIsSent) {
  web.tokenStatus = 403;
  OpenMenu();
  // FakeWeb records the request before its answer leaves, so the count alone would be too early;
  // the warning shows that the refusal was handled.
  ASSERT_TRUE(Until(
      [&] { return web.count("/push_token.php") == 1 && Logged(engine::LogLevel::Warning, "no notification token"); }));
  game::FriendListing::TellFriendOnline().Raise("9", "notfb", 4);
  // An absent request cannot be waited for, so the world gets half a second in which a wrong one
  // could go out.
  world.RunFor(0.5);
  EXPECT_EQ(web.count("/gallopra.php"), 0u);
  EXPECT_EQ(push->token, "");
}

// Received and opened notifications reach the panel only with both "key" and "value", and an
// invitation or greeting only when the relay names a friend as its sender.
TEST_F(RelayTest, NotificationsAreRaisedOnlyWithTheirDataAndFromFriends) {
  OpenMenu();
  // Makes 9 and 12 friends; the sender 77 in the cases below is on neither list.
  Panel()->FriendListUpdate({"9_Al_notfb"}, {"12_Bo_notfb"});
  auto* status = engine::GameObject::Create("Status")->AddComponent<engine::Text>();
  Relay()->extraMessage = status;
  V heard;
  auto sub = game::osWalaKaam::onFbFriendReceiveOpen().Subscribe(
      [&](const std::string& body, const std::string& key, const std::string& value) {
        heard.push_back(body + "|" + key + "|" + value);
      });
  using Data = std::map<std::string, std::string>;
  // Expected `heard` entries have the form body|key|value. The status text changes even where
  // nothing is heard, so refused notifications still show there. The button case passes with an
  // empty value and no sender: an empty value counts as present, and key 3 needs no friend behind
  // it.
  struct Case {
    const char* name;
    std::optional<Data> data;
    bool opened;
    std::string actionId;
    V heard;
    const char* status;
  } cases[] = {
      {"no data", std::nullopt, false, "", V{}, "Notification received with text: Hi\n Additional Data == null"},
      {"with data", Data{{"key", "4"}, {"value", "Al_notfb"}, {"sender", "9"}}, false, "", V{"Hi|4|Al_notfb"},
       R"(Hi, additionalData: {"key":"4","sender":"9","value":"Al_notfb"})"},
      {"no value", Data{{"key", "4"}, {"sender", "9"}}, false, "", V{},
       R"(Hi, additionalData: {"key":"4","sender":"9"})"},
      {"greeting from a stranger", Data{{"key", "4"}, {"value", "Ed_notfb"}, {"sender", "77"}}, false, "", V{},
       R"(Hi, additionalData: {"key":"4","sender":"77","value":"Ed_notfb"})"},
      {"invitation without a sender", Data{{"key", "1"}, {"value", "x-1-2-Al"}}, false, "", V{},
       R"(Hi, additionalData: {"key":"1","value":"x-1-2-Al"})"},
      {"opened", Data{{"key", "1"}, {"value", "x-1-2-Bo"}, {"sender", "12"}}, true, "", V{"Hi|1|x-1-2-Bo"},
       "Notification opened with text: Hi"},
      {"opened from a stranger", Data{{"key", "1"}, {"value", "x-1-2-Ed"}, {"sender", "77"}}, true, "", V{},
       "Notification opened with text: Hi"},
      {"opened with a button", Data{{"key", "3"}, {"value", ""}}, true, "join", V{"Hi|3|"}, "Pressed ButtonId: join"},
      {"opened without data", std::nullopt, true, "", V{}, "Notification opened with text: Hi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One subscription serves all cases, so what the previous case left must go first.
    heard.clear();
    push->Deliver({"Hi", 0, c.data, c.actionId}, c.opened);
    world.RunFrame();
    EXPECT_EQ(heard, c.heard);
    EXPECT_EQ(status->text, c.status);
  }
}

}  // namespace
