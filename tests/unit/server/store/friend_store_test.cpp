/*
 * Checks friend requests, friendships and their limits by calling the store and comparing its
 * answers with what it then lists. The fixture makes four accounts, and each test names them by
 * their place in ids_. The first two tests work from one thread, step by step, so each expectation
 * depends on the calls above it. The last two open a second database on the same scratch store and
 * let two calls race, then check that exactly one won.
 */
#include <gtest/gtest.h>

#include <vector>

#include "server/store/database.hpp"
#include "tests/support/scratch_store.hpp"

namespace {

using server::Account;
using server::FriendStore;
using server::Store;
using Request = FriendStore::RequestResult;
using Accept = FriendStore::AcceptResult;

class FriendStoreTest : public store_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A skip in the base SetUp only returns from that function, so without this check the accounts
    // would be made on a store that was never set up.
    if (IsSkipped()) return;
    // The order matters: tests read Ann, Ben, Cat and Dan as ids_[0] to ids_[3].
    for (const char* name : {"Ann", "Ben", "Cat", "Dan"}) ids_.push_back(MakeAccount(name));
  }
  std::int64_t MakeAccount(const std::string& name) {
    Account a;
    a.userName = a.displayName = name;
    a.passwordHash = "h";
    a.cash = 1;
    // The lambda captures the account by reference, because the id returned below is the one
    // Create writes into it.
    db_->RunNow([&](Store& s) { return s.Accounts().Create(a); });
    return a.id;
  }
  // For checks from the test's one thread, between the calls under test.
  FriendStore& Friends() {
    // The explicit return type keeps this a reference; a plain lambda would deduce a value and
    // copy the store.
    return db_->RunNow([](Store& s) -> FriendStore& { return s.Friends(); });
  }
  // Keeps the order of the entries, so comparing the result checks sorting as well as membership.
  static std::vector<std::int64_t> Ids(const std::vector<FriendStore::Entry>& entries) {
    std::vector<std::int64_t> ids;
    for (const auto& e : entries) ids.push_back(e.id);
    return ids;
  }

  // In order: friends per account, open requests sent, open requests received. These are wide
  // enough that no test using them reaches one.
  FriendStore::Limits limits_{150, 50, 100};
  std::vector<std::int64_t> ids_;
};

TEST_P(FriendStoreTest, ARequestAnsweredMakesOneFriendshipBothWays) {
  const auto ann = ids_[0], ben = ids_[1], cat = ids_[2];
  EXPECT_EQ(Friends().AddRequest(ann, ben, limits_), Request::Stored);
  EXPECT_EQ(Friends().AddRequest(ann, ben, limits_), Request::RequestOpen);
  // An open request blocks the opposite one too, so a pair never has two.
  EXPECT_EQ(Friends().AddRequest(ben, ann, limits_), Request::RequestOpen);
  EXPECT_EQ(Friends().AddRequest(ann, cat, limits_), Request::Stored);
  EXPECT_EQ(Ids(Friends().RequestsFrom(ann, 10)), (std::vector{ben, cat}));
  EXPECT_EQ(Ids(Friends().RequestsTo(ben, 10)), (std::vector{ann}));
  EXPECT_EQ(Friends().Accept(ben, ann, limits_), Accept::NoRequest);  // the asker cannot accept
  EXPECT_EQ(Friends().Accept(ann, ben, limits_), Accept::Accepted);
  EXPECT_TRUE(Friends().AreFriends(ben, ann));
  EXPECT_TRUE(Friends().RequestsTo(ben, 10).empty());
  EXPECT_EQ(Friends().AddRequest(ben, ann, limits_), Request::AlreadyFriends);
  EXPECT_EQ(Ids(Friends().FriendsOf(ann, 10)), (std::vector{ben}));
  EXPECT_EQ(Friends().FriendsOf(ben, 10).at(0).displayName, "Ann");

  EXPECT_TRUE(Friends().Decline(ann, cat));
  EXPECT_FALSE(Friends().Decline(ann, cat));
  // Ann asked, yet Ben can remove: the order of the two ids doesn't matter here, and the second
  // call, with them swapped, finds nothing left.
  EXPECT_TRUE(Friends().Remove(ben, ann));
  EXPECT_FALSE(Friends().Remove(ann, ben));
  EXPECT_FALSE(Friends().AreFriends(ann, ben));
  EXPECT_FALSE(Friends().FindById(999999));
  EXPECT_EQ(Friends().FindById(cat)->displayName, "Cat");
}

TEST_P(FriendStoreTest, LimitsAreKeptAndListsAreCutInIdOrder) {
  const auto ann = ids_[0], ben = ids_[1], cat = ids_[2], dan = ids_[3];
  const FriendStore::Limits tight{2, 1, 1};
  EXPECT_TRUE(Friends().Befriend(ann, dan, tight));
  EXPECT_FALSE(Friends().Befriend(dan, ann, tight));  // already friends
  EXPECT_FALSE(Friends().Befriend(ann, ann, tight));
  EXPECT_EQ(Friends().AddRequest(ann, ben, tight), Request::Stored);
  EXPECT_EQ(Friends().AddRequest(ann, cat, tight), Request::TooMany);  // one open request each
  EXPECT_EQ(Friends().AddRequest(cat, ben, tight), Request::TooMany);  // one asked of each
  EXPECT_EQ(Friends().Accept(ann, ben, tight), Accept::Accepted);
  // Accepting closed Ann's request to Ben, so only her friends, Dan and Ben, can fill a limit
  // here.
  EXPECT_EQ(Friends().AddRequest(cat, ann, tight), Request::TooMany);  // Ann has two friends
  EXPECT_FALSE(Friends().Befriend(cat, ann, tight));
  // Dan became a friend first but is listed second, which rules out order of befriending.
  EXPECT_EQ(Ids(Friends().FriendsOf(ann, 10)), (std::vector{ben, dan}));
  EXPECT_EQ(Ids(Friends().FriendsOf(ann, 1)), (std::vector{ben}));
}

TEST_P(FriendStoreTest, TwoPlayersAskingEachOtherOnTwoServersAtOnceMakeOneRequest) {
  auto other = scratch_->Open();
  const auto ann = ids_[0];
  std::vector<std::int64_t> peers;
  for (int i = 0; i < 8; ++i) peers.push_back(MakeAccount("Peer" + std::to_string(i)));
  for (const auto peer : peers) {
    Request results[2]{};
    store_test::AtOnce(
        [&] { results[0] = db_->RunNow([&](Store& s) { return s.Friends().AddRequest(ann, peer, limits_); }); },
        [&] { results[1] = other->RunNow([&](Store& s) { return s.Friends().AddRequest(peer, ann, limits_); }); });
    // Each comparison counts as 0 or 1: a sum of 2 means both requests were stored, 0 that each
    // blocked the other.
    EXPECT_EQ((results[0] == Request::Stored) + (results[1] == Request::Stored), 1) << "peer " << peer;
    EXPECT_NE(Friends().RequestOpen(ann, peer), Friends().RequestOpen(peer, ann));
  }
}

TEST_P(FriendStoreTest, AFriendLimitHoldsWhenTwoServersAcceptAtOnce) {
  // Each round a new player may have one friend; two others asked her, and she accepts both at
  // once on two servers.
  auto other = scratch_->Open();
  const FriendStore::Limits one{1, 10, 10};
  // New accounts each round, since one accepted request uses up her limit of one.
  for (int round = 0; round < 8; ++round) {
    const auto her = MakeAccount("Her" + std::to_string(round));
    const auto ben = MakeAccount("Ben" + std::to_string(round));
    const auto cat = MakeAccount("Cat" + std::to_string(round));
    // Stops the test on failure: with a request missing, one Accept would lose for that reason and
    // the race would prove nothing.
    ASSERT_EQ(Friends().AddRequest(ben, her, one), Request::Stored);
    ASSERT_EQ(Friends().AddRequest(cat, her, one), Request::Stored);
    Accept results[2]{};
    store_test::AtOnce(
        [&] { results[0] = db_->RunNow([&](Store& s) { return s.Friends().Accept(ben, her, one); }); },
        [&] { results[1] = other->RunNow([&](Store& s) { return s.Friends().Accept(cat, her, one); }); });
    EXPECT_EQ((results[0] == Accept::Accepted) + (results[1] == Accept::Accepted), 1) << "round " << round;
    // Looks at the stored friendships too, not just at the two answers.
    EXPECT_EQ(Friends().FriendsOf(her, 10).size(), 1u) << "round " << round;
  }
}

STORE_TEST_ON_BOTH_ENGINES(FriendStoreTest);

}  // namespace
