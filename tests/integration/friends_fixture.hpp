/*
 * Drives a test server through real protocol clients, from account creation and sign-in to an
 * accepted friend request. Signing in fills a Player's account id and connection id; requests are
 * then addressed by connection id, while acceptances name the other side by its Info() entry.
 * SignIn and Befriend consume the replies they cause, but Ask, AddMyFriends and SendString only
 * send, so their callers must read the answers. The free functions decode the payloads that come
 * back.
 */
#pragma once
// Signed-in players of a test server and the friend requests between them, at protocol level.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/failure_codes.hpp"
#include "net/friend_info.hpp"
#include "net/friend_subjects.hpp"
#include "net/login_subjects.hpp"
#include "net/message_reader.hpp"
#include "tests/support/test_client.hpp"
#include "tests/support/test_server.hpp"

namespace friends_fixture {

using namespace testing_support;
using net::LoginSubjects;
using C = net::FriendFailedCodes;
using F = net::FriendSubjects;

struct Player {
  std::unique_ptr<TestClient> client;
  std::string accountId;
  std::uint32_t playerId = 0;  // the connection id other riders see
  std::string name;            // the user name; a Facebook-linked account's is its Facebook id
  std::string fbId = "notfb";
  std::string displayName;
  // With account id 7, name Red_Fox and no link this gives 7_Red_Fox_notfb. Before sign-in
  // accountId is empty, so the entry identifies nobody.
  std::string Info() const { return accountId + "_" + displayName + "_" + fbId; }
  TestClient& operator*() const { return *client; }
  TestClient* operator->() const { return client.get(); }
};

inline std::string OneString(const Bytes& payload) {
  net::MessageReader r(payload);
  return r.ReadString();
}

inline std::pair<std::string, bool> StringAndBool(const Bytes& payload) {
  net::MessageReader r(payload);
  auto text = r.ReadString();
  return {text, r.ReadBool()};
}

inline std::vector<std::vector<std::string>> Lists(const Bytes& payload) {
  net::MessageReader r(payload);
  std::vector<std::vector<std::string>> lists;
  while (r.Remaining() > 0) lists.push_back(r.ReadStrings());
  return lists;
}

inline Bytes Code(std::uint8_t code) { return {code}; }

class FriendsFixture : public ::testing::Test {
 protected:
  FriendsFixture(const std::string& name, std::function<void(server::ServerSettings&)> tweak)
      : dir_(name), server_(dir_.Path(), std::move(tweak)) {
    server_.Start();
  }

  Player SignedIn(const std::string& name, const std::string& fbId = "notfb", const std::string& displayName = "") {
    Player p{ConnectedClient(server_.Port()), "", 0, name, fbId, displayName.empty() ? name : displayName};
    p->AddUser(name, "secret-" + name, fbId, 50000, p.displayName);
    ExpectNext(*p, LoginSubjects::AddUserSuccess);
    SignIn(p);
    return p;
  }
  static void SignIn(Player& p) {
    p->Login(p.name, "secret-" + p.name, p.fbId);
    const Bytes success = ExpectNext(*p, LoginSubjects::LoginSuccess);
    net::MessageReader r(success);
    // The purse precedes the account id and has to be read past to reach it.
    r.ReadInt64();
    p.accountId = r.ReadString();
    p.playerId = p->Raw().ID();
  }
  static void Ask(const Player& from, std::uint32_t playerId, const std::string& exInfo = "") {
    net::MessageWriter w;
    w.WriteUInt32(playerId).WriteString(exInfo);
    from->Send(F::FriendRequest, w);
  }
  static void AddMyFriends(const Player& from, std::vector<std::string> entries, const std::string& myInfo = "") {
    net::MessageWriter w;
    w.WriteStrings(entries).WriteString(myInfo);
    from->Send(F::AddMyFriends, w);
  }
  static void SendString(const Player& from, std::uint16_t tag, const std::string& text) {
    net::MessageWriter w;
    w.WriteString(text);
    from->Send(tag, w);
  }
  // Makes `a` and `b` friends through a request that b accepts.
  static void Befriend(const Player& a, const Player& b) {
    // Both players must be signed in, as b is found by its connection id. The acceptance brings b
    // two messages and a one; all are read here so none is left for the test's own expectations.
    Ask(a, b.playerId);
    ExpectNext(*b, F::FriendRequest);
    ExpectNext(*a, F::RequestSuccess);
    AddMyFriends(b, {a.Info()});
    ExpectNext(*b, F::AcceptRequestSuccess);
    ExpectNext(*b, F::AddFriendSucessfully);
    ExpectNext(*a, F::AcceptRequestSuccess);
  }
  // Shows silence for 200 ms only. A message that does arrive is consumed and recorded as a
  // failure, even if the caller ignores the result.
  static bool Quiet(TestClient& c) {
    auto m = c.Next(std::chrono::milliseconds(200));
    if (m) ADD_FAILURE() << "unexpected message with tag " << m->Tag();
    return !m;
  }
  static std::vector<std::vector<std::string>> OnlineFriends(const Player& p) {
    SendString(p, F::GetOnlineFriends, "");
    return Lists(ExpectNext(*p, F::GetOnlineFriends));
  }

  // Declared before server_, which is built from its path and so is also destroyed first.
  DataDir dir_;
  TestServer server_;
};

}  // namespace friends_fixture
