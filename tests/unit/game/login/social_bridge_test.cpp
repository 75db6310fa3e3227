// The social bridge and the picture loader against a scripted social SDK.
#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/ui/image.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/pref_keys.hpp"
#include "game/login/fb_wala_kaam.hpp"
#include "game/login/get_fb_pic.hpp"
#include "game/login/login.hpp"
#include "tests/support/fake_social_sdk.hpp"
#include "tests/support/test_world.hpp"

namespace {

using game::fbWalaKaam;
using game::GameManager;
using game::PrefKeys;
using logintest::FakeSocialSdk;

// The scripted graph is keyed by the full query text, so these strings must match what the bridge
// asks for character by character; a query that differs finds no scripted answer.
constexpr const char* kNameQuery = "/me?fields=name,id";
constexpr const char* kFriendQuery = "/me?fields=friends.fields(name,id,picture)";

class SocialBridge : public ::testing::Test {
 protected:
  // Ownership of the fake passes to the world on installing, so the raw pointer is taken before
  // the move and stays usable only as long as the world does. The name query gets its answer here
  // because a successful sign-in in these tests reads the name and id from it.
  SocialBridge() : world_(gametest::QuietOptions()) {
    auto sdk = std::make_unique<FakeSocialSdk>(world_);
    sdk_ = sdk.get();
    sdk::social::SocialSdk::Install(world_, std::move(sdk));
    sdk_->graph[kNameQuery] = {{}, R"({"name":"Amira Stone","id":"100001"})", nullptr};
  }

  // Runs two frames so the bridge has done its start-up work before a test raises events or reads
  // the shared instance. A test that needs stored settings must write them before calling this.
  fbWalaKaam* AddBridge() {
    auto* bridge = engine::GameObject::Create("fbWalaKaam")->AddComponent<fbWalaKaam>();
    world_.RunFrames(2);
    return bridge;
  }

  // Every outcome the bridge reports, in order.
  std::vector<std::string> outcomes_;
  // Members are built in this order and destroyed in reverse: the world exists before the
  // subscriptions are made, and they end before the world and the outcome list they write to.
  engine::World world_;
  FakeSocialSdk* sdk_ = nullptr;
  engine::Subscription a_ = fbWalaKaam::OnSucessfulFBLogin().Subscribe([this] { outcomes_.push_back("login"); });
  engine::Subscription b_ = fbWalaKaam::OnSucessfulFBRegister().Subscribe([this] { outcomes_.push_back("register"); });
  engine::Subscription c_ = fbWalaKaam::OnFailedFBLogin().Subscribe([this] { outcomes_.push_back("failed"); });
};

// The stored firstLogin value decides the outcome: 0 ends in "register", 1 in "login". Both rounds
// must also fill in the id and name from the scripted graph answer.
TEST_F(SocialBridge, ASignInEndsInRegisterOnANewDeviceAndInLoginOnAKnownOne) {
  for (int firstLogin : {0, 1}) {
    SCOPED_TRACE(firstLogin);
    outcomes_.clear();
    sdk_->loggedIn = false;
    world_.settings().SetInt(PrefKeys::firstLogin, firstLogin);
    world_.settings().SetInt(PrefKeys::LoginType, 0);
    AddBridge();
    // In the second round this also proves that the id 100001 from the first round is gone before
    // the new sign-in starts.
    EXPECT_EQ(GameManager::Instance().MyFbId, "notfb");
    game::Login::onFBLoginCall().Raise();
    world_.RunFrames(3);
    ASSERT_EQ(sdk_->loginRequests.back(), std::vector<std::string>{"public_profile"});
    EXPECT_EQ(outcomes_, std::vector<std::string>{firstLogin ? "login" : "register"});
    EXPECT_EQ(GameManager::Instance().MyFbId, "100001");
    EXPECT_EQ(GameManager::Instance().FbName, "Amira Stone");
    // The bridge has to be gone before the next round, since a second one beside it would remove
    // itself. The extra frame lets the destruction take effect.
    engine::Destroy(&fbWalaKaam::instanceRef()->gameObject());
    world_.RunFrames(1);
  }
}

// One bridge goes through all the cases, so a failed attempt must also leave it able to handle the
// next. Each attempt has to report exactly one failure, and an answer that parses but carries no
// user id counts as one.
TEST_F(SocialBridge, FailedOrCancelledSignInsReportFailureAndKeepTheId) {
  struct Case {
    const char* name;
    std::optional<sdk::social::LoginResult> answer;
  } cases[] = {
      {"cancelled", sdk::social::LoginResult{{}, true, {}}},
      {"error", sdk::social::LoginResult{"HTTP 404: no such user", false, {}}},
      {"no answer", std::nullopt},
      {"empty answer", sdk::social::LoginResult{{}, false, ""}},
      {"answer without a user id", sdk::social::LoginResult{{}, false, R"({"access_token":"t"})"}},
  };
  AddBridge();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    outcomes_.clear();
    sdk_->loggedIn = false;
    sdk_->loginAnswer = c.answer;
    GameManager::Instance().MyFbId = "notfb";
    game::Login::onFBLoginCall().Raise();
    world_.RunFrames(3);
    EXPECT_EQ(outcomes_, std::vector<std::string>{"failed"});
    EXPECT_EQ(GameManager::Instance().MyFbId, "notfb");
  }
}

// No sign-in event is raised here: the stored settings together with an SDK that is already logged
// in are enough to start it. Only the first outcome is pinned down, not how many follow.
TEST_F(SocialBridge, AStoredLinkedSignInStartsByItselfAndCopiesRemoveThemselves) {
  world_.settings().SetInt(PrefKeys::firstLogin, 1);
  world_.settings().SetInt(PrefKeys::LoginType, 2);
  sdk_->loggedIn = true;
  fbWalaKaam* first = AddBridge();
  EXPECT_EQ(fbWalaKaam::instanceRef().get(), first);
  EXPECT_FALSE(outcomes_.empty());
  EXPECT_EQ(outcomes_.front(), "login");

  // Cleared so that whatever arrives from here on can be put down to the copy.
  outcomes_.clear();
  // The next sign-in scene brings its own bridge.
  auto* copy = engine::GameObject::Create("fbWalaKaam copy")->AddComponent<fbWalaKaam>();
  // The reference turns false once the copy is destroyed, whereas the plain pointer would be left
  // dangling.
  engine::Ref<fbWalaKaam> copyRef(copy);
  world_.RunFrames(3);
  EXPECT_FALSE(copyRef) << "a second bridge removes itself";
  EXPECT_EQ(fbWalaKaam::instanceRef().get(), first);
  EXPECT_FALSE(outcomes_.empty()) << "the copy still checks the stored sign-in";
}

// The second entry has a bare number as its id and the third lacks a picture; neither may cause an
// entry to be dropped or moved.
TEST_F(SocialBridge, FriendAnswersBecomeFbLoginEntriesInAnswerOrder) {
  auto three = fbWalaKaam::ParseFriends(
      R"({"friends":{"data":[{"name":"Bruno Vale","id":"100002","picture":{}},{"name":"Chen Wei","id":100003},)"
      R"({"name":"Dara Okoye","id":"100004"}]},"id":"100001"})");
  ASSERT_TRUE(three);
  ASSERT_EQ(three->size(), 3u);
  EXPECT_EQ((*three)[0].Name, "Bruno Vale");
  EXPECT_EQ((*three)[1].Id, "100003") << "numeric ids are kept as their digits";
  EXPECT_EQ((*three)[2].Id, "100004");
  for (auto& f : *three) EXPECT_EQ(f.Type, "FbLogin");

  // A missing friends block is a valid answer and gives an empty list. A JSON array or a page of
  // HTML gives no value at all, so callers can tell "no friends" from "not an answer".
  auto none = fbWalaKaam::ParseFriends(R"({"id":"100001"})");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  EXPECT_FALSE(fbWalaKaam::ParseFriends("[1,2]"));
  EXPECT_FALSE(fbWalaKaam::ParseFriends("<html>"));
}

// The first request asks for user_friends and leaves fnd at 1. The second still raises the list
// but adds no login request, so two lists stand against a single permission request.
TEST_F(SocialBridge, TheFriendListAsksForThePermissionOnceAndRaisesTheList) {
  AddBridge();
  sdk_->loggedIn = true;
  sdk_->graph[kFriendQuery] = {{}, R"({"friends":{"data":[{"name":"Bruno Vale","id":"100002"}]}})", nullptr};
  std::vector<std::vector<game::FriendProperties>> lists;
  auto sub =
      fbWalaKaam::AddFbFrndDb().Subscribe([&](const std::vector<game::FriendProperties>& l) { lists.push_back(l); });
  game::Login::onFBFrndAdd().Raise();
  world_.RunFrames(3);
  game::Login::onFBFrndAdd().Raise();
  world_.RunFrames(3);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].at(0).Id, "100002");
  EXPECT_EQ(world_.settings().GetInt(PrefKeys::fnd), 1);
  EXPECT_EQ(sdk_->loginRequests, (std::vector<std::vector<std::string>>{{"user_friends"}}));
}

TEST_F(SocialBridge, ShareSendsTheScreenAsAPngForm) {
  fbWalaKaam* bridge = AddBridge();
  sdk_->loggedIn = true;
  sdk_->graph["me/photos"] = {{}, R"({"id":"1"})", nullptr};
  bridge->share();
  world_.RunFrames(2);
  ASSERT_EQ(sdk_->forms.size(), 1u);
  const auto& form = sdk_->forms[0];
  ASSERT_EQ(form.files.size(), 1u);
  EXPECT_EQ(form.files[0].field, "image");
  EXPECT_EQ(form.files[0].fileName, "InteractiveConsole.png");
  // A PNG starts with an eight-byte signature whose second to fourth bytes spell "PNG", so more
  // than eight bytes with a 'P' at index 1 means there is content behind a PNG header.
  ASSERT_GT(form.files[0].bytes.size(), 8u);
  EXPECT_EQ(form.files[0].bytes[1], 'P');
  EXPECT_EQ(form.fields, (std::vector<std::pair<std::string, std::string>>{{"message", fbWalaKaam::kShareMessage}}));
}

// Builds on the bridge fixture for its world and scripted SDK, which exist before this constructor
// runs. Pictures are scripted for two ids at 128 by 128 only; another id or size has no entry.
// Each texture is named after its id so a test can tell whose picture is showing.
class PictureLoader : public SocialBridge {
 protected:
  PictureLoader() {
    auto* o = engine::GameObject::Create("Pic");
    image_ = o->AddComponent<engine::Image>();
    pic_ = o->AddComponent<game::GetFbPic>();
    pic_->MyPic = image_;
    pic_->DefaultPic = "horse_icon";
    for (const char* id : {"100002", "100003"}) {
      auto texture = std::make_shared<engine::Texture>(128, 128);
      texture->name = id;
      sdk_->pictures[sdk_->PictureUrl(id, 128, 128)] = {{}, {}, texture};
    }
  }
  // A loaded picture is recognised by its texture's name, while the default has no texture and is
  // known by its sprite name.
  std::string Shown() { return image_->sprite.texture ? image_->sprite.texture->name : image_->sprite.name; }
  engine::Image* image_;
  game::GetFbPic* pic_;
};

TEST_F(PictureLoader, NoSocialIdShowsTheDefaultWithoutARequest) {
  // Both ways of having no social id are tried: the "notfb" marker and an absent value.
  for (const std::optional<std::string>& id : {std::optional<std::string>("notfb"), std::optional<std::string>()}) {
    pic_->ShowPic(id);
    world_.RunFrames(2);
    EXPECT_EQ(Shown(), "horse_icon");
  }
  EXPECT_TRUE(sdk_->pictureRequests.empty());
}

TEST_F(PictureLoader, APictureReplacesTheDefaultAndAnErrorKeepsIt) {
  pic_->ShowPic("100002");
  EXPECT_EQ(Shown(), "horse_icon") << "the default shows while the picture loads";
  world_.RunFrames(2);
  EXPECT_EQ(Shown(), "100002");
  // The picture of 100002 is still showing at this point, so the failed load must bring back the
  // default and not leave the previous player's face.
  pic_->ShowPic("999");  // no such picture
  world_.RunFrames(2);
  EXPECT_EQ(Shown(), "horse_icon");
}

TEST_F(PictureLoader, ALateAnswerForAnEarlierPlayerDoesNotOverwriteTheLaterOne) {
  sdk_->holdPictures = true;
  pic_->ShowPic("100002");
  pic_->ShowPic("100003");
  // Releasing the newest first delivers 100003 and then 100002, so the outdated answer comes last
  // and would win if the loader simply showed whatever arrived.
  sdk_->ReleasePictures(/*newestFirst=*/true);
  world_.RunFrames(2);
  EXPECT_EQ(Shown(), "100003");
}

// The id is the same in both halves; isFbLogin alone decides whether the own picture or the
// default appears.
TEST_F(PictureLoader, GetPictureShowsTheOwnPictureOnlyForSocialPlayers) {
  GameManager::Instance().MyFbId = "100002";
  GameManager::Instance().isFbLogin = false;
  pic_->GetPicture();
  world_.RunFrames(2);
  EXPECT_EQ(Shown(), "horse_icon");
  GameManager::Instance().isFbLogin = true;
  pic_->GetPicture();
  world_.RunFrames(2);
  EXPECT_EQ(Shown(), "100002");
}

}  // namespace
