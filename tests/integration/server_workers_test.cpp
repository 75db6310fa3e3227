#include <gtest/gtest.h>

#include "net/failure_codes.hpp"
#include "net/login_subjects.hpp"
#include "tests/support/test_client.hpp"
#include "tests/support/test_server.hpp"

namespace {

using namespace testing_support;
using net::LoginSubjects;

// A burst of sign-ups larger than the worker pool's queue must be answered, not queued without
// bound: each request beyond the queue gets "could not process" at once, and a request after the
// burst is served again.
TEST(ServerWorkers, RequestsBeyondTheQueueAreRefusedAndServedAgainOnceItDrains) {
  DataDir dir("workers");
  TestServer server(dir.Path(), [](server::ServerSettings& s) {
    s.workers = 1;
    s.maxPendingJobs = 1;
    s.hashIterations = 400000;  // long enough that the burst arrives while the first hash runs
  });
  server.Start();
  constexpr int kBurst = 8;
  std::vector<std::unique_ptr<TestClient>> clients;
  for (int i = 0; i < kBurst; ++i) clients.push_back(ConnectedClient(server.Port()));
  for (int i = 0; i < kBurst; ++i) clients[i]->AddUser("rider" + std::to_string(i), "pw");
  int created = 0, refused = 0;
  for (auto& c : clients) {
    auto reply = c->Next();
    ASSERT_TRUE(reply) << "every request is answered";
    if (reply->Tag() == LoginSubjects::AddUserSuccess) {
      ++created;
    } else {
      ASSERT_EQ(reply->Tag(), LoginSubjects::AddUserFailed);
      ASSERT_EQ(reply->DataLength(), 1u);
      EXPECT_EQ(reply->Payload()[0], net::AddUserFailedCodes::ServerError);
      ++refused;
    }
  }
  EXPECT_GE(created, 1);
  EXPECT_GE(refused, 1);
  EXPECT_TRUE(server.LogContains("refused: workers busy"));

  auto late = ConnectedClient(server.Port());
  late->AddUser("latecomer", "pw");
  EXPECT_EQ(ExpectNext(*late, LoginSubjects::AddUserSuccess), Bytes{});
}

}  // namespace
