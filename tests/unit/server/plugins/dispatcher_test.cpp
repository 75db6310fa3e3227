/*
 * Tests how messages travel from a session to the plug-in that owns their tag. A tag's high byte
 * picks the plug-in, which must also list the tag; then either Handle() runs as a coroutine or
 * HandleNow() answers at once. Recording plug-ins write each call into one shared Calls object,
 * and the log's sink collects the lines, so the tests compare both with what they expect. The
 * registry sends sign-in and sign-out through the same dispatcher.
 */
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <memory>
#include <vector>

#include "net/message_writer.hpp"
#include "net/read_error.hpp"
#include "net/subjects.hpp"
#include "server/log.hpp"
#include "server/plugins/dispatcher.hpp"
#include "server/session.hpp"
#include "server/session_host.hpp"
#include "server/session_registry.hpp"

namespace {

// Shared by all plug-ins of a test, so events keeps the order in which they were called across
// plug-ins.
struct Calls {
  std::vector<std::pair<std::string, std::uint16_t>> handled;
  std::vector<std::string> events;
};

// Stands in for a real plug-in and notes each call under its name. A tag whose low byte is 255
// makes it read past the end of the message, which is how the tests provoke a malformed payload.
class RecordingPlugin : public server::Plugin {
 public:
  // `now`: handles its messages at once (HandleNow) instead of in Handle().
  RecordingPlugin(std::uint8_t number, std::string name, Calls& calls, bool now = false)
      : number_(number), name_(std::move(name)), calls_(calls), now_(now) {
    // Every tag of the range but the one before last, which clients do not send.
    for (int i = 0; i < 256; ++i) {
      // For number 3 this lists 768 to 1023 without 1022.
      if (i != 254) tags_.push_back(static_cast<std::uint16_t>(number * 256 + i));
    }
  }
  std::uint8_t Number() const override { return number_; }
  std::span<const std::uint16_t> HandledTags() const override { return tags_; }
  std::string_view Name() const override { return name_; }
  asio::awaitable<void> Handle(server::Session&, const net::Message& message) override {
    calls_.handled.emplace_back(name_, message.Tag());
    // The call is recorded before this read throws, so a malformed message still shows up in
    // handled.
    if (message.Tag() % 256 == 255) message.GetReader().ReadInt64();  // a malformed payload
    co_return;
  }
  bool HandleNow(server::Session&, const net::Message& message) override {
    // Returning false without recording leaves the message to Handle().
    if (!now_) return false;
    calls_.handled.emplace_back(name_ + " now", message.Tag());
    if (message.Tag() % 256 == 255) message.GetReader().ReadInt64();
    return true;
  }
  void OnSignedIn(server::Session&) override { calls_.events.push_back(name_ + " in"); }
  void OnSignedOut(server::Session&, const server::SignedInAccount&) override {
    calls_.events.push_back(name_ + " out");
  }
  void OnSessionClosed(server::Session&) override { calls_.events.push_back(name_ + " closed"); }

 private:
  std::uint8_t number_;
  std::string name_;
  Calls& calls_;
  std::vector<std::uint16_t> tags_;
  bool now_;
};

// The least a Session needs from its host: messages are ignored, and the limits are fixed values.
class NullHost : public server::SessionHost {
 public:
  asio::awaitable<void> OnMessage(server::Session&, const net::Message&) override { co_return; }
  void OnStopped(server::Session&, const std::string&) override {}
  server::Log& SessionLog() override { return log; }
  std::chrono::milliseconds FrameTimeout() const override { return std::chrono::seconds(10); }
  std::size_t MaxOutboundBytes() const override { return 256 * 1024; }
  server::Log log;
};

class DispatcherTest : public ::testing::Test {
 protected:
  DispatcherTest() : dispatcher_(log_) {
    log_.SetStderr(false);
    log_.SetSink([this](server::Log::Level, std::string_view line) { lines_.emplace_back(line); });
    // The order of registration is the order in which the sign-in test expects the plug-ins to be
    // told.
    dispatcher_.Register(std::make_unique<RecordingPlugin>(net::Tags::Login, "login", calls_));
    dispatcher_.Register(std::make_unique<RecordingPlugin>(net::Tags::Friends, "friends", calls_));
    dispatcher_.Register(std::make_unique<RecordingPlugin>(net::Tags::Room, "rooms", calls_));
    dispatcher_.Register(std::make_unique<RecordingPlugin>(net::Tags::Racing, "racing", calls_));
    session_ = std::make_shared<server::Session>(asio::ip::tcp::socket(io_), 7, host_);
  }

  // Runs one message to its end, so a test can look at calls_ and lines_ as soon as this returns.
  void Dispatch(std::uint16_t tag) {
    // The message must outlive the coroutine, which starts only in run().
    const auto message = net::Message::Create(tag);
    asio::co_spawn(io_, dispatcher_.Dispatch(*session_, message), asio::detached);
    io_.run();
    // Once run() is out of work the context counts as stopped, and without this the next
    // Dispatch() would run nothing.
    io_.restart();
  }

  asio::io_context io_;
  server::Log log_;
  std::vector<std::string> lines_;
  Calls calls_;
  server::Dispatcher dispatcher_;
  NullHost host_;
  // Declared after io_ and host_, which it uses, so the fixture lets go of it before they are
  // destroyed.
  std::shared_ptr<server::Session> session_;
};

TEST_F(DispatcherTest, RoutesEachTagToThePluginOfItsRange) {
  const std::vector<std::pair<std::uint16_t, const char*>> cases = {
      {net::LoginSubjects::LoginUser, "login"},
      {net::LoginSubjects::UpdateCash, "login"},
      {255, "login"},
      {net::FriendSubjects::FriendRequest, "friends"},
      {511, "friends"},
      {net::RoomSubjects::Create, "rooms"},
      {net::RoomSubjects::KickPlayer, "rooms"},
      {net::RacingSubjects::SpeedFactor, "racing"},
      {1023, "racing"},
  };
  // The cases take in the last tag of a range, such as 511 = 1 * 256 + 255 for friends, as well as
  // named subjects.
  for (const auto& [tag, plugin] : cases) {
    calls_.handled.clear();
    Dispatch(tag);
    ASSERT_EQ(calls_.handled.size(), 1u) << tag;
    EXPECT_EQ(calls_.handled[0].first, plugin) << tag;
    EXPECT_EQ(calls_.handled[0].second, tag);
  }
}

TEST_F(DispatcherTest, DropsTagsWithoutAPlugin) {
  // The registered ranges end at 1023, so 1024 is the first tag beyond them.
  for (std::uint16_t tag : {1024, 4096, 65535}) Dispatch(tag);
  EXPECT_TRUE(calls_.handled.empty());
}

// A handler added to a plug-in's switch but not to its list never runs, so the list of handled
// tags that the identity table is checked against cannot fall behind the handlers.
TEST_F(DispatcherTest, DropsTagsThePluginDoesNotList) {
  // The line about a dropped tag is written at a low level and would not reach the sink without
  // this.
  log_.SetMinimumLevel(server::Log::Level::Debug);
  // Each tag is the one its plug-in leaves out, with low byte 254; racing's 1022 comes last, so
  // the last line names it.
  for (std::uint16_t tag : {254, 510, 766, 1022}) Dispatch(tag);
  EXPECT_TRUE(calls_.handled.empty());
  ASSERT_FALSE(lines_.empty());
  EXPECT_NE(lines_.back().find("racing tag 1022, which clients do not send"), std::string::npos) << lines_.back();
}

TEST_F(DispatcherTest, LogsAMalformedPayloadAndGoesOn) {
  Dispatch(511);  // the friends stand-in reads past the end
  ASSERT_FALSE(lines_.empty());
  EXPECT_NE(lines_.back().find("malformed friends message (tag 511"), std::string::npos) << lines_.back();
  EXPECT_NE(lines_.back().find(net::ReadError::EndOfDataText), std::string::npos);
  Dispatch(256);
  // Two calls: 511, recorded before its read failed, and 256, which shows that the error did not
  // stop the dispatcher.
  EXPECT_EQ(calls_.handled.size(), 2u);
}

// The fast path: plug-ins that handle at once take their messages there, the others are left to
// Dispatch(), and a tag without a plug-in or a malformed payload is dealt with (dropped, logged)
// there too.
TEST(DispatcherNow, HandlesAtOnceWhereThePluginCan) {
  asio::io_context io;
  server::Log log;
  log.SetStderr(false);
  std::vector<std::string> lines;
  log.SetSink([&](server::Log::Level, std::string_view line) { lines.emplace_back(line); });
  Calls calls;
  server::Dispatcher dispatcher(log);
  dispatcher.Register(std::make_unique<RecordingPlugin>(net::Tags::Login, "login", calls));
  dispatcher.Register(std::make_unique<RecordingPlugin>(net::Tags::Racing, "racing", calls, true));
  NullHost host;
  auto session = std::make_shared<server::Session>(asio::ip::tcp::socket(io), 7, host);
  struct Case {
    std::uint16_t tag;
    bool handledNow;
    const char* recorded;  // the plug-in call, if any
  };
  const std::vector<Case> cases = {
      {net::RacingSubjects::SpeedFactor, true, "racing now"},
      {net::LoginSubjects::LoginUser, false, nullptr},
      {4096, true, nullptr},  // no plug-in: dropped at once
      {1023, true, "racing now"},
  };
  for (const auto& c : cases) {
    calls.handled.clear();
    // True means the message is dealt with, not that a plug-in ran: 4096 gives true with no call,
    // and 1023 gives true although its payload is malformed.
    EXPECT_EQ(dispatcher.DispatchNow(*session, net::Message::Create(c.tag)), c.handledNow) << c.tag;
    if (c.recorded) {
      ASSERT_EQ(calls.handled.size(), 1u) << c.tag;
      EXPECT_EQ(calls.handled[0].first, c.recorded);
    } else {
      EXPECT_TRUE(calls.handled.empty()) << c.tag;
    }
  }
  ASSERT_FALSE(lines.empty());
  // Tag 1023 is the last case, so its error is the last line.
  EXPECT_NE(lines.back().find("malformed racing message (tag 1023"), std::string::npos) << lines.back();
}

TEST_F(DispatcherTest, RefusesTwoPluginsForOneRange) {
  // One owner for each range keeps the routing unambiguous, so a second plug-in with the number of
  // rooms is turned away with an exception.
  EXPECT_THROW(dispatcher_.Register(std::make_unique<RecordingPlugin>(net::Tags::Room, "rooms again", calls_)),
               std::logic_error);
}

TEST_F(DispatcherTest, SignInAndOutReachEveryPlugin) {
  server::SessionRegistry registry(dispatcher_);
  registry.Add(session_);
  EXPECT_EQ(registry.SignIn(*session_, {42, "alice", server::AccountKind::Personal, "", "alice"}),
            server::SessionRegistry::SignInResult::SignedIn);
  EXPECT_EQ(registry.FindByAccount(42), session_);
  auto other = std::make_shared<server::Session>(asio::ip::tcp::socket(io_), 8, host_);
  registry.Add(other);
  // Account 42 is still held by the first session, so this sign-in is refused and the plug-ins
  // hear nothing of it.
  EXPECT_EQ(registry.SignIn(*other, {42, "alice", server::AccountKind::Personal, "", "alice"}),
            server::SessionRegistry::SignInResult::SignedInElsewhere);
  // Removing a signed-in session also signs it out, which frees the account and produces the four
  // "out" events.
  registry.Remove(*session_);
  EXPECT_EQ(registry.FindByAccount(42), nullptr);
  // The exact list also shows that neither the refused sign-in nor a "closed" call added an event.
  EXPECT_EQ(calls_.events, (std::vector<std::string>{"login in", "friends in", "rooms in", "racing in", "login out",
                                                     "friends out", "rooms out", "racing out"}));
}

}  // namespace
