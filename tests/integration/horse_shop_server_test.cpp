/*
 * Buys horses over real client connections and checks what the server charges, keeps and refuses.
 * Accounts are made over one connection and used over another, since a name must be added before
 * it can log in. Buying only sends the request, so its one answer has to be read, as a success or
 * a failure, before the next request goes out, or the reads fall out of step with the requests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/failure_codes.hpp"
#include "net/login_subjects.hpp"
#include "net/message_reader.hpp"
#include "tests/support/test_client.hpp"
#include "tests/support/test_server.hpp"

namespace {

using namespace testing_support;
using net::HorseFailedCodes;
using net::LoginSubjects;

class HorseShopServerTest : public ::testing::Test {
 protected:
  HorseShopServerTest() : dir_("horses"), server_(dir_.Path()) { server_.Start(); }

  void Create(const std::string& name) {
    auto c = ConnectedClient(server_.Port());
    c->AddUser(name, "pw");
    ExpectNext(*c, LoginSubjects::AddUserSuccess);
  }
  std::unique_ptr<TestClient> SignedIn(const std::string& name) {
    auto c = ConnectedClient(server_.Port());
    c->Login(name, "pw");
    ExpectNext(*c, LoginSubjects::LoginSuccess);
    return c;
  }
  // The ids come as a bare run of 32-bit integers with no count in front, so the payload is read
  // until it is used up; an empty one means no horses.
  static std::vector<std::int32_t> MyHorses(TestClient& c) {
    c.Send(LoginSubjects::GetMyHorses);
    const Bytes payload = ExpectNext(c, LoginSubjects::GetMyHorses);
    net::MessageReader r(payload);
    std::vector<std::int32_t> horses;
    while (r.Remaining() > 0) horses.push_back(r.ReadInt32());
    return horses;
  }
  static void Buy(TestClient& c, std::int32_t horse) {
    net::MessageWriter w;
    w.WriteInt32(horse);
    c.Send(LoginSubjects::BuyHorse, w);
  }
  // The purse after a successful purchase of `horse`.
  static std::int64_t ExpectBought(TestClient& c, std::int32_t horse) {
    const Bytes payload = ExpectNext(c, LoginSubjects::BuyHorseSuccess);
    net::MessageReader r(payload);
    EXPECT_EQ(r.ReadInt32(), horse);
    const std::int64_t purse = r.ReadInt64();
    EXPECT_EQ(r.Remaining(), 0u);
    return purse;
  }

  // Declared before server_, which is built from its path and is destroyed first.
  DataDir dir_;
  TestServer server_;
};

TEST_F(HorseShopServerTest, APurchaseIsPaidFromTheServersPurseAndBelongsToTheAccountOnly) {
  Create("alice");
  Create("bob");
  {
    auto alice = SignedIn("alice");  // 50000 to start
    EXPECT_EQ(MyHorses(*alice), std::vector<std::int32_t>{});
    Buy(*alice, 3);  // 50000: exactly the purse
    EXPECT_EQ(ExpectBought(*alice, 3), 0);
    Buy(*alice, 3);  // owned already: not charged again
    EXPECT_EQ(ExpectBought(*alice, 3), 0);
    Buy(*alice, 1);  // 1000 with a purse of 0
    EXPECT_EQ(ExpectNext(*alice, LoginSubjects::BuyHorseFailed), Bytes{HorseFailedCodes::CannotPay});
    // No answer is read here. The new purse shows only in the next purchase: 999 does not pay for
    // a horse of 1000, and 1000 leaves 0.
    alice->UpdateCash("alice", 999);
    Buy(*alice, 1);  // one coin short
    EXPECT_EQ(ExpectNext(*alice, LoginSubjects::BuyHorseFailed), Bytes{HorseFailedCodes::CannotPay});
    alice->UpdateCash("alice", 1000);
    Buy(*alice, 1);
    EXPECT_EQ(ExpectBought(*alice, 1), 0);
  }
  // The block above has closed alice's connection. The data directory stays the same, so the lists
  // below show whether purchases outlive a restart.
  server_.Stop();
  server_.Start();
  auto alice = SignedIn("alice");  // another machine, after a restart
  // Bought as 3, 3, 1 but listed as 1, 3: ascending, with the repeated purchase counted once.
  EXPECT_EQ(MyHorses(*alice), (std::vector<std::int32_t>{1, 3}));
  auto bob = SignedIn("bob");
  EXPECT_EQ(MyHorses(*bob), std::vector<std::int32_t>{});
}

TEST_F(HorseShopServerTest, RefusesWhatIsNotAPurchaseOfASignedInAccount) {
  Create("alice");
  auto c = ConnectedClient(server_.Port());
  Buy(*c, 1);
  EXPECT_EQ(ExpectNext(*c, LoginSubjects::BuyHorseFailed), Bytes{HorseFailedCodes::NotSignedIn});
  c->Send(LoginSubjects::GetMyHorses);
  EXPECT_EQ(ExpectNext(*c, LoginSubjects::GetMyHorsesFailed), Bytes{HorseFailedCodes::NotSignedIn});

  c->Login("alice", "pw");
  ExpectNext(*c, LoginSubjects::LoginSuccess);
  // Each is a well-formed 32-bit integer, so it is the id itself that is refused.
  for (std::int32_t horse : {0, 9, -1, 1 << 30}) {
    SCOPED_TRACE(horse);
    Buy(*c, horse);
    EXPECT_EQ(ExpectNext(*c, LoginSubjects::BuyHorseFailed), Bytes{HorseFailedCodes::Malformed});
  }
  // Horse 1 is on sale, so only the fifth byte can cause the refusal.
  net::MessageWriter extra;
  extra.WriteInt32(1).WriteByte(0);
  c->Send(LoginSubjects::BuyHorse, extra);
  EXPECT_EQ(ExpectNext(*c, LoginSubjects::BuyHorseFailed), Bytes{HorseFailedCodes::Malformed});
  net::MessageWriter payload;
  payload.WriteInt32(1);
  c->Send(LoginSubjects::GetMyHorses, payload);
  EXPECT_EQ(ExpectNext(*c, LoginSubjects::GetMyHorsesFailed), Bytes{HorseFailedCodes::Malformed});
  // None of the refused requests left a horse behind.
  EXPECT_EQ(MyHorses(*c), std::vector<std::int32_t>{});
  EXPECT_TRUE(server_.LogContains("which the shop does not sell"));
}

}  // namespace
