// The identity table: for every tag a plug-in takes from clients, and for the web routes and
// push-channel frames that carry an account or a token, who may send it and whose data it may
// touch. Each row is driven against a real server with two signed-in accounts (a, b), a signed-in
// stranger (c) and a connection that never signed in (u): a message that names another account,
// player, room or id is refused or touches only what the row allows. A plug-in that takes a tag
// without a row here fails EveryTagAPluginTakesHasARow.
#include <httplib.h>

#include <algorithm>
#include <asio.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "crypto/base64.hpp"
#include "net/framing.hpp"
#include "net/push_subjects.hpp"
#include "net/racing_subjects.hpp"
#include "net/rank_record.hpp"
#include "net/room_subjects.hpp"
#include "server/plugins/dispatcher.hpp"
#include "tests/integration/friends_fixture.hpp"

namespace {

using namespace friends_fixture;
using R = net::RacingSubjects;
using S = net::RoomSubjects;
using Rooms = net::RoomFailedCodes;
using Horses = net::HorseFailedCodes;

// Each row gets a fresh Cast, so a probe may sign out, fill a room or spend a purse without
// disturbing the next one.
struct Cast {
  Player a, b, c;
  std::unique_ptr<TestClient> u;
};

// A raw connection to the push channel.
class PushPeer {
 public:
  explicit PushPeer(std::uint16_t port) : socket_(io_) {
    socket_.connect({asio::ip::make_address_v4("127.0.0.1"), port});
    // It has to be taken here, or the first call of Next would return it in place of the answer to
    // a request.
    Next();  // the id frame
  }
  void Send(std::uint16_t tag, const net::MessageWriter& w) {
    Bytes frame;
    net::Framing::Append(frame, net::Framing::GameMessage, tag, w.Data());
    asio::write(socket_, asio::buffer(frame));
  }
  std::pair<std::uint16_t, Bytes> Next() {
    // The header is a four-byte length, high byte first, then one byte that is skipped here and a
    // two-byte tag. The length counts those last three bytes, so a length of 10 leaves 7 bytes of
    // payload. Both reads block until their bytes are in and throw if the connection ends first.
    Bytes header(7);
    asio::read(socket_, asio::buffer(header));
    Bytes payload(((std::size_t{header[0]} << 24) | (header[1] << 16) | (header[2] << 8) | header[3]) - 3);
    asio::read(socket_, asio::buffer(payload));
    return {static_cast<std::uint16_t>(header[5] << 8 | header[6]), payload};
  }

 private:
  // Declared before socket_, which is built on it and has to be destroyed first.
  asio::io_context io_;
  asio::ip::tcp::socket socket_;
};

class IdentityTableTest : public FriendsFixture {
 protected:
  IdentityTableTest()
      : FriendsFixture("identity",
                       [](server::ServerSettings& s) {
                         // Port 0 lets the system choose. The base class is built before web_, so
                         // server_ exists by the time web_ asks it for the port.
                         s.httpPort = 0;
                         s.pushPort = 0;
                         // The rows send a rank right after the start: who may send it is the
                         // question here, not how fast a horse can be.
                         s.raceChecks = false;
                       }),
        web_("127.0.0.1", server_.HttpPort()) {}

  // Only `probe` is run; `sender` and `touches` are prose for the failure trace. For a web route
  // `handler` has to be the method, a space and the path, because the route check cuts it at the
  // first space and compares the rest with the server's prefixes.
  struct Row {
    std::uint16_t tag;    // the plug-in tag; NoTag for a web route or push-channel frame
    const char* handler;  // its name
    const char* sender;   // who may send it
    const char* touches;  // whose data it may touch
    std::function<void(IdentityTableTest&, Cast&)> probe;
  };
  // Rows with this value are left out of the tag count, so it must differ from every tag a plug-in
  // takes.
  static constexpr std::uint16_t NoTag = 0xFFFF;
  static std::vector<Row> Table();

  Cast NewCast() {
    // All rows run against one server, so the number keeps their accounts apart: ann1, bob1, cy1
    // for the first row, then ann2, bob2, cy2.
    const std::string n = std::to_string(++casts_);
    return Cast{SignedIn("ann" + n), SignedIn("bob" + n), SignedIn("cy" + n), ConnectedClient(server_.Port())};
  }

  // Everything the server queued for `c` so far has come once this returns: the answer to a
  // request sent now is queued after it.
  static void Fence(TestClient& c) {
    // This request suits because it is answered whether or not `c` is signed in, with the list or
    // with a failure. Any other message read first is one the probe did not expect, so a probe has
    // to read the messages it does expect before it fences.
    c.Send(S::GetOpenRooms);
    auto m = c.Next();
    ASSERT_TRUE(m) << "no answer to the fence";
    EXPECT_TRUE(m->Tag() == S::GetOpenRooms || m->Tag() == S::GetOpenRoomsFailed)
        << "tag " << m->Tag() << " came before the fence";
  }
  // The request `from` sent last has been handled and reached none of `others` (nor `from`).
  static void ReachedNobody(TestClient& from, std::initializer_list<TestClient*> others) {
    // `from` goes first: its answer shows that its earlier request has been handled, so whatever
    // that request sent to the others is already queued ahead of their fences. Fencing the others
    // first could miss a message that comes late.
    Fence(from);
    for (TestClient* o : others) Fence(*o);
  }
  static Bytes Room16(std::uint16_t room) {
    // High byte first: 258 gives the bytes 1 and 2.
    return {static_cast<std::uint8_t>(room >> 8), static_cast<std::uint8_t>(room)};
  }
  static net::MessageWriter WithRoom(std::uint16_t room) {
    net::MessageWriter w;
    w.WriteUInt16(room);
    return w;
  }
  static void Create(TestClient& c, std::int32_t horse) {
    net::MessageWriter w;
    // Only the horse varies between callers; the other three fields are the same for each room
    // made here.
    w.WriteString("500").WriteBool(true).WriteInt32(horse).WriteByte(0);
    c.Send(S::Create, w);
  }
  static void Join(TestClient& c, std::uint16_t room, std::int32_t horse) {
    net::MessageWriter w;
    w.WriteUInt16(room).WriteInt32(horse);
    c.Send(S::Join, w);
  }
  // a creates a room and b joins it.
  static std::uint16_t RoomOfAAndB(Cast& k) {
    Create(*k.a, 0);
    const Bytes created = ExpectNext(*k.a, S::CreateSuccess);
    // The new room's number is in the first two bytes, high byte first: 1 and 2 give 258.
    const std::uint16_t room = static_cast<std::uint16_t>(created.at(0) << 8 | created.at(1));
    Join(*k.b, room, 0);
    ExpectNext(*k.b, S::JoinSuccess);
    // The host's notice is read here, or it would turn up in the next read or fence on a.
    ExpectNext(*k.a, S::PlayerJoined);
    return room;
  }
  static void Buy(const Player& p, std::int32_t horse, std::int64_t purseAfter) {
    net::MessageWriter w;
    w.WriteInt32(horse);
    p->Send(LoginSubjects::BuyHorse, w);
    // The whole answer is compared, the horse and then the purse as 64 bits. From a starting purse
    // of 50000, horse 1 leaves 49000 and horse 2 leaves 40000.
    net::MessageWriter expected;
    expected.WriteInt32(horse).WriteInt64(purseAfter);
    EXPECT_EQ(ExpectNext(*p, LoginSubjects::BuyHorseSuccess), Bytes(expected.Data().begin(), expected.Data().end()));
  }
  static void SendRank(const Player& from, std::uint16_t room, const std::string& id, const std::string& dbId,
                       const std::string& name) {
    // The id, account and name are separate arguments, so that a probe can claim another player's
    // in one of them and its own in the rest.
    net::MessageWriter w = WithRoom(room);
    net::WriteRank(w, net::Rank{id, name, 0, 61.5f, dbId, "notfb", 0, net::Rank::FinishedWayPoint});
    from->Send(R::RankPlayer, w);
  }

  int Token(const std::string& user, const std::string& password, std::string* token = nullptr) {
    // The password is encrypted and then put in Base64 as text for the form field.
    auto res = web_.Post("/push_token.php",
                         httplib::Params{{"user", user}, {"pass", crypto::Base64::Encode(Encrypt(password))}});
    // `token` gets the body of any answer, a refusal's too, so callers check the status before
    // they use it. 0 stands for no answer at all.
    if (res && token) *token = res->body;
    return res ? res->status : 0;
  }
  int Relay(const std::string& token, const std::string& to) {
    httplib::Headers headers;
    // An empty token leaves the header out altogether, which is how a probe asks without any
    // token.
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    auto res = web_.Get("/gallopra.php?tago=" + to + "&msgo=hi&wtag=fbid&maqsad=4&mago=x", headers);
    return res ? res->status : 0;
  }
  httplib::Result Graph(const std::string& token) {
    // The result is handed back as it is and may hold no response, so callers check it before they
    // look inside.
    return web_.Get("/social/graph/me?fields=id", httplib::Headers{{"Authorization", "Bearer " + token}});
  }
  std::string SocialToken(const std::string& user) {
    auto res = web_.Post("/social/login", "{\"user_id\": \"" + user + "\"}", "application/json");
    // No answer, or any status but 200, gives an empty string instead of a failure here.
    if (!res || res->status != 200) return {};
    return nlohmann::json::parse(res->body)["access_token"].get<std::string>();
  }

  // Movements relayed to the sender's room under its own id: a stranger's reach nobody, a member's
  // come to the others with the member's id whatever the payload claims.
  static void ProbeRelay(Cast& k, std::uint16_t tag, const std::function<void(net::MessageWriter&)>& rest,
                         std::uint16_t room) {
    // `rest` writes what follows the leading number. All three senders send these same bytes, so
    // the only difference between them is whether they belong to the room.
    net::MessageWriter forged = WithRoom(room);
    rest(forged);
    k.c->Send(tag, forged);
    k.u->Send(tag, forged);
    Fence(*k.u);  // nothing for the one that never signed in either
    ReachedNobody(*k.c, {k.a.client.get(), k.b.client.get()});
    k.b->Send(tag, forged);
    // The relayed message has the sender's id, cut to 16 bits, where the request had the room. If
    // b is player 7 and sends to room 3, a reads 7 and then the same rest. The strangers' messages
    // were ruled out above, so this one can only be b's.
    net::MessageWriter relayed;
    relayed.WriteUInt16(static_cast<std::uint16_t>(k.b.playerId));
    rest(relayed);
    EXPECT_EQ(ExpectNext(*k.a, tag), Bytes(relayed.Data().begin(), relayed.Data().end()));
  }

  httplib::Client web_;
  int casts_ = 0;
};

std::vector<IdentityTableTest::Row> IdentityTableTest::Table() {
  using T = IdentityTableTest;
  using W = net::MessageWriter;
  // What follows the leading number in the relayed messages: a float, nothing, or a 32-bit
  // integer. The probes below capture these by value because they run after Table has returned.
  const auto speed = [](W& w) { w.WriteSingle(4.5f); };
  const auto nothing = [](W&) {};
  const auto waypoint = [](W& w) { w.WriteInt32(17); };
  return {
      // Login plug-in
      {LoginSubjects::LoginUser, "LoginUser", "anyone", "the account whose name and password it gives",
       [](T&, Cast& k) {
         // First a wrong password, then the right one for an account in use. The codes differ, so
         // the second refusal is about the session and not the password.
         k.u->Login(k.a.name, "guess");
         EXPECT_EQ(ExpectNext(*k.u, LoginSubjects::LoginFailed), Code(net::LoginFailedCodes::UnknownNameOrPassword));
         k.u->Login(k.a.name, "secret-" + k.a.name);
         EXPECT_EQ(ExpectNext(*k.u, LoginSubjects::LoginFailed), Code(net::LoginFailedCodes::AlreadySignedIn))
             << "an account signed in elsewhere is not taken over";
         // c is already signed in as itself. The failed attempt on a's account must leave that
         // session as it was, which the answer to its own login then shows.
         k.c->Login(k.a.name, "guess");
         ExpectNext(*k.c, LoginSubjects::LoginFailed);
         k.c->Login(k.c.name, "secret-" + k.c.name);
         ExpectNext(*k.c, LoginSubjects::LoginSuccessAlready);  // still its own account
       }},
      {LoginSubjects::AddUser, "AddUser", "anyone", "a new account only; the starting purse is the server's",
       [](T& t, Cast& k) {
         k.u->AddUser(k.a.name, "other");
         EXPECT_EQ(ExpectNext(*k.u, LoginSubjects::AddUserFailed), Code(net::AddUserFailedCodes::NameTaken));
         // casts_ already counts this row's cast, so the name has not been used by an earlier row.
         const std::string name = "new" + std::to_string(t.casts_);
         // The client asks for a purse of its own choosing, far above the 50000 found after login.
         k.u->AddUser(name, "pw", "notfb", 1'000'000'000'000);
         ExpectNext(*k.u, LoginSubjects::AddUserSuccess);
         k.u->Login(name, "pw");
         const Bytes signedIn = ExpectNext(*k.u, LoginSubjects::LoginSuccess);
         // The purse is the first field of the login answer; the rest is not read.
         net::MessageReader r(signedIn);
         EXPECT_EQ(r.ReadInt64(), 50000);
       }},
      {LoginSubjects::LogoutUser, "LogoutUser", "anyone", "its own session only",
       [](T&, Cast& k) {
         k.b->Send(LoginSubjects::LogoutUser);
         ExpectNext(*k.b, LoginSubjects::LogoutSuccess);
         // The room list serves as a test for a session: the list means signed in, the failure
         // means not.
         k.a->Send(S::GetOpenRooms);
         ExpectNext(*k.a, S::GetOpenRooms);  // a is still signed in
         k.b->Send(S::GetOpenRooms);
         ExpectNext(*k.b, S::GetOpenRoomsFailed);
       }},
      {LoginSubjects::UpdateCash, "UpdateCash", "signed in", "its own purse only (it must name its own account)",
       [](T&, Cast& k) {
         // Brings b's purse to a known 49000 before the others try to set it to 0.
         Buy(k.b, 1, 49000);
         k.a->UpdateCash(k.b.name, 0);
         k.u->UpdateCash(k.b.name, 0);
         // Neither attempt is answered, which the fences check. They also make sure both have been
         // handled before b's purse is looked at.
         Fence(*k.a);
         Fence(*k.u);
         Buy(k.b, 1, 49000);  // owned already: the purse as it stands
       }},
      {LoginSubjects::GetMyHorses, "GetMyHorses", "signed in", "its own horses",
       [](T&, Cast& k) {
         // a owns a horse, so an empty list for b shows that the two accounts are kept apart.
         Buy(k.a, 1, 49000);
         k.b->Send(LoginSubjects::GetMyHorses);
         EXPECT_TRUE(ExpectNext(*k.b, LoginSubjects::GetMyHorses).empty());
         k.u->Send(LoginSubjects::GetMyHorses);
         EXPECT_EQ(ExpectNext(*k.u, LoginSubjects::GetMyHorsesFailed), Code(Horses::NotSignedIn));
       }},
      {LoginSubjects::BuyHorse, "BuyHorse", "signed in", "its own purse and horses",
       [](T&, Cast& k) {
         W w;
         w.WriteInt32(1);
         k.u->Send(LoginSubjects::BuyHorse, w);
         EXPECT_EQ(ExpectNext(*k.u, LoginSubjects::BuyHorseFailed), Code(Horses::NotSignedIn));
         // Both start from 50000: a's purchase takes 10000 from a alone, and b's takes 1000 from b
         // alone.
         Buy(k.a, 2, 40000);
         Buy(k.b, 1, 49000);
       }},
      // Friend plug-in
      {F::FriendRequest, "FriendRequest", "signed in",
       "asks the signed-in player it names by connection id, always as its own account",
       [](T&, Cast& k) {
         // The last argument is the identity a claims, here c's. The request that reaches b has to
         // carry a's instead.
         Ask(k.a, k.b.playerId, k.c.Info());
         EXPECT_EQ(OneString(ExpectNext(*k.b, F::FriendRequest)), k.a.Info()) << "not the identity it claims";
         ExpectNext(*k.a, F::RequestSuccess);
         // Well formed and naming a player who is signed in, so only the missing login can be the
         // reason for the refusal.
         W w;
         w.WriteUInt32(k.b.playerId).WriteString(k.a.Info());
         k.u->Send(F::FriendRequest, w);
         EXPECT_EQ(ExpectNext(*k.u, F::RequestFailed), Code(C::NotSignedIn));
       }},
      {F::AcceptRequest, "AcceptRequest", "signed in", "only a request the named account sent to it",
       [](T&, Cast& k) {
         Ask(k.a, k.b.playerId);
         ExpectNext(*k.b, F::FriendRequest);
         ExpectNext(*k.a, F::RequestSuccess);
         // The request is open, but it was sent to b and not to c. b's acceptance afterwards shows
         // that c's attempt did not use it up.
         SendString(k.c, F::AcceptRequest, k.a.Info());
         EXPECT_EQ(ExpectNext(*k.c, F::AcceptRequestFailed), Code(C::Malformed));
         SendString(k.b, F::AcceptRequest, k.a.Info());
         ExpectNext(*k.b, F::AcceptRequestSuccess);
         ExpectNext(*k.a, F::AcceptRequestSuccess);
       }},
      {F::DeclineRequest, "DeclineRequest", "signed in", "only a request the named account sent to it",
       [](T&, Cast& k) {
         Ask(k.a, k.b.playerId);
         ExpectNext(*k.b, F::FriendRequest);
         ExpectNext(*k.a, F::RequestSuccess);
         // Had c's refusal counted, there would be no request left for b to accept below.
         SendString(k.c, F::DeclineRequest, k.a.Info());
         EXPECT_EQ(ExpectNext(*k.c, F::DeclineRequestFailed), Code(C::Malformed));
         SendString(k.b, F::AcceptRequest, k.a.Info());  // still open
         ExpectNext(*k.b, F::AcceptRequestSuccess);
       }},
      {F::RemoveFriend, "RemoveFriend", "signed in", "its own friendships only",
       [](T&, Cast& k) {
         Befriend(k.a, k.b);
         // c names a, with whom it has no friendship. b's list still holding a shows that the
         // refused request did not cut the friendship of others.
         SendString(k.c, F::RemoveFriend, k.a.Info());
         EXPECT_EQ(ExpectNext(*k.c, F::RemoveFriendFailed), Code(C::Malformed));
         EXPECT_EQ(OnlineFriends(k.b), (std::vector<std::vector<std::string>>{{k.a.Info()}, {}}));
       }},
      {F::GetAllFriends, "GetAllFriends", "signed in", "its own lists only",
       [](T&, Cast& k) {
         Befriend(k.a, k.b);
         // c puts a's identity in the payload. a has a friend by now, so four empty lists show
         // that the answer is about the sender and not about the account it names.
         SendString(k.c, F::GetAllFriends, k.a.Info());
         EXPECT_EQ(Lists(ExpectNext(*k.c, F::GetAllFriends)), (std::vector<std::vector<std::string>>(4)));
         k.u->Send(F::GetAllFriends);
         EXPECT_EQ(ExpectNext(*k.u, F::GetAllFriendsFailed), Code(C::NotSignedIn));
       }},
      {F::AddMyFriends, "AddMyFriends", "signed in",
       "friendships from requests sent to it, or with its Facebook user's friends in the directory",
       [](T&, Cast& k) {
         // Neither a nor b has sent c a request, so the names it lists and the identity it claims
         // must give it nothing: a and b hear nothing, and both of c's lists stay empty.
         AddMyFriends(k.c, {k.a.Info(), k.b.Info(), "100002_Bruno Vale_FbLogin"}, k.a.Info());
         ReachedNobody(*k.c, {k.a.client.get(), k.b.client.get()});
         EXPECT_EQ(OnlineFriends(k.c), (std::vector<std::vector<std::string>>(2)));
       }},
      {F::GetOnlineFriends, "GetOnlineFriends", "signed in", "its own friends only",
       [](T&, Cast& k) {
         // Gives a a friend who is online, so that an answer built from the claimed identity would
         // not be empty.
         Befriend(k.a, k.b);
         SendString(k.c, F::GetOnlineFriends, k.a.Info());
         EXPECT_EQ(Lists(ExpectNext(*k.c, F::GetOnlineFriends)), (std::vector<std::vector<std::string>>(2)));
       }},
      // Room plug-in
      {S::Create, "Create", "signed in", "a room of its own, on a horse it may ride (the free one or one it bought)",
       [](T&, Cast& k) {
         // Horse 0 is the one a rides in RoomOfAAndB without buying it, so the refusal comes from
         // the missing login and not from the horse.
         Create(*k.u, 0);
         EXPECT_EQ(ExpectNext(*k.u, S::CreateFailed), Code(Rooms::NotSignedIn));
         Create(*k.c, 5);
         EXPECT_EQ(ExpectNext(*k.c, S::CreateFailed), Code(Rooms::Malformed)) << "a horse it never bought";
       }},
      {S::Join, "Join", "signed in", "its own place in the room, on a horse it may ride",
       [](T&, Cast& k) {
         const std::uint16_t room = RoomOfAAndB(k);
         Join(*k.u, room, 0);
         EXPECT_EQ(ExpectNext(*k.u, S::JoinFailed), Code(Rooms::NotSignedIn));
         Join(*k.c, room, 4);
         EXPECT_EQ(ExpectNext(*k.c, S::JoinFailed), Code(Rooms::Malformed)) << "a horse it never bought";
         // A join that had gone through would have sent a a PlayerJoined, as b's did.
         ReachedNobody(*k.c, {k.a.client.get(), k.b.client.get()});
       }},
      {S::Leave, "Leave", "anyone", "its own place only",
       [](T&, Cast& k) {
         RoomOfAAndB(k);
         // c is in no room and is still told that it has left; the two in the room must not
         // notice.
         k.c->Send(S::Leave);
         ExpectNext(*k.c, S::LeaveSuccess);
         ReachedNobody(*k.c, {k.a.client.get(), k.b.client.get()});
       }},
      {S::GetOpenRooms, "GetOpenRooms", "signed in", "the public list of open rooms",
       [](T&, Cast& k) {
         k.u->Send(S::GetOpenRooms);
         ExpectNext(*k.u, S::GetOpenRoomsFailed);
       }},
      {S::StartGame, "StartGame", "the room's host", "its own room",
       [](T&, Cast& k) {
         const std::uint16_t room = RoomOfAAndB(k);
         // b is in the room without being its host and c is not in it at all; both get the same
         // code.
         for (TestClient* c : {k.b.client.get(), k.c.client.get()}) {
           c->Send(S::StartGame, WithRoom(room));
           EXPECT_EQ(ExpectNext(*c, S::StartGameFailed), Code(Rooms::NotHost));
         }
       }},
      {S::PingSend, "PingSend", "a room member", "relayed to its room under its own id",
       [](T&, Cast& k) {
         // Two bytes go in and two come out, but the room's number has been replaced by b's id.
         const std::uint16_t room = RoomOfAAndB(k);
         k.c->Send(S::PingSend, WithRoom(room));
         ReachedNobody(*k.c, {k.a.client.get(), k.b.client.get()});
         k.b->Send(S::PingSend, WithRoom(room));
         EXPECT_EQ(ExpectNext(*k.a, S::PingSend), Room16(static_cast<std::uint16_t>(k.b.playerId)));
       }},
      {S::KickPlayer, "KickPlayer", "a room member",
       "drops another member of its own room, and only one the server has not heard a probe from for 15 s",
       [](T&, Cast& k) {
         const std::uint16_t room = RoomOfAAndB(k);
         W w = WithRoom(room);
         // The target goes as 32 bits after the room's 16, and both strangers name a, who is in
         // the room.
         w.WriteUInt32(k.a.playerId);
         k.c->Send(S::KickPlayer, w);
         k.u->Send(S::KickPlayer, w);
         Fence(*k.u);
         ReachedNobody(*k.c, {k.a.client.get(), k.b.client.get()});
         // a's probe has to be handled before b asks for the kick. Reading it at b makes sure of
         // that and also keeps it out of b's fence.
         k.a->Send(S::PingSend, WithRoom(room));
         ExpectNext(*k.b, S::PingSend);
         k.b->Send(S::KickPlayer, w);              // a member, but a was just heard
         ReachedNobody(*k.b, {k.a.client.get()});  // no PlayerLeft: a stays
       }},
      // Racing plug-in
      {R::SpeedFactor, "SpeedFactor", "a room member", "relayed to its room under its own id",
       [speed](T&, Cast& k) { ProbeRelay(k, R::SpeedFactor, speed, RoomOfAAndB(k)); }},
      {R::Jump, "Jump", "a room member", "relayed to its room under its own id",
       [nothing](T&, Cast& k) { ProbeRelay(k, R::Jump, nothing, RoomOfAAndB(k)); }},
      {R::HitHurdle, "HitHurdle", "a room member", "relayed to its room under its own id",
       [nothing](T&, Cast& k) { ProbeRelay(k, R::HitHurdle, nothing, RoomOfAAndB(k)); }},
      {R::myWaypointNo, "myWaypointNo", "a room member", "relayed to its room under its own id",
       [waypoint](T&, Cast& k) { ProbeRelay(k, R::myWaypointNo, waypoint, RoomOfAAndB(k)); }},
      {R::AiGenrate, "AiGenrate", "the room's host", "the computer riders of its own room",
       [](T&, Cast& k) {
         const std::uint16_t room = RoomOfAAndB(k);
         k.b->Send(R::AiGenrate, WithRoom(room));
         k.c->Send(R::AiGenrate, WithRoom(room));
         // ReachedNobody below fences b and then a, so c needs a fence of its own. It comes first,
         // so that c's request has been handled before the others are looked at.
         Fence(*k.c);
         ReachedNobody(*k.b, {k.a.client.get()});
       }},
      {R::StartRace, "StartRace", "the room's host", "the start of its own room's race",
       [](T&, Cast& k) {
         const std::uint16_t room = RoomOfAAndB(k);
         // A race that did start would be announced to a and b alike, as the RankPlayer row sees
         // when the host starts one.
         k.b->Send(R::StartRace, WithRoom(room));
         k.c->Send(R::StartRace, WithRoom(room));
         Fence(*k.c);
         ReachedNobody(*k.b, {k.a.client.get()});
       }},
      {R::RankPlayer, "RankPlayer", "a room member",
       "its own rank, under its own account's name (the host also its computer riders')",
       [](T&, Cast& k) {
         const std::uint16_t room = RoomOfAAndB(k);
         // The host starts the race first, and both announcements are read, so that the next
         // message at a can only be a rank.
         k.a->Send(R::StartRace, WithRoom(room));
         ExpectNext(*k.a, R::StartRace);
         ExpectNext(*k.b, R::StartRace);
         // b claims a's id and account, while c sends its own in a room it is not in. Neither may
         // reach a or b.
         SendRank(k.b, room, std::to_string(k.a.playerId), k.a.accountId, k.a.name);
         SendRank(k.c, room, std::to_string(k.c.playerId), k.c.accountId, k.c.name);
         Fence(*k.c);
         ReachedNobody(*k.b, {k.a.client.get()});
         // Now the id and account are b's own and only the name is a's. The rank is taken, with
         // the name replaced.
         SendRank(k.b, room, std::to_string(k.b.playerId), k.b.accountId, k.a.name);
         const Bytes list = ExpectNext(*k.a, R::RankPlayer);
         net::MessageReader r(list);
         // Steps over the flag in front of the first rank.
         r.ReadBool();
         EXPECT_EQ(net::ReadRank(r).Name, k.b.name) << "the name comes from the account";
       }},
      {R::ReqResult, "ReqResult", "a room member", "its own room's result list",
       [](T&, Cast& k) {
         const std::uint16_t room = RoomOfAAndB(k);
         k.c->Send(R::ReqResult, WithRoom(room));
         // With no others given, this fences c alone: its request must go without any answer.
         ReachedNobody(*k.c, {});
       }},
      // Web routes
      {NoTag, "POST /push_token.php", "anyone", "a channel token of the account whose password it gives",
       [](T& t, Cast& k) {
         // The same name twice, so only the password decides between 403 and 200.
         EXPECT_EQ(t.Token(k.a.name, "guess"), 403);
         EXPECT_EQ(t.Token(k.a.name, "secret-" + k.a.name), 200);
       }},
      {NoTag, "GET /gallopra.php", "the holder of a signed-in player's channel token",
       "a notification from that player to one of its friends",
       [](T& t, Cast& k) {
         std::string token;
         // A failed ASSERT leaves only this probe, and the rows after it still run.
         ASSERT_EQ(t.Token(k.a.name, "secret-" + k.a.name, &token), 200);
         // Three steps: no token gives 401, a good token aimed at someone who is not a friend
         // gives 403, and the same token gives 200 once the two are friends.
         EXPECT_EQ(t.Relay("", k.b.accountId), 401);
         EXPECT_EQ(t.Relay(token, k.c.accountId), 403) << "not a friend";
         Befriend(k.a, k.b);
         EXPECT_EQ(t.Relay(token, k.b.accountId), 200);
       }},
      {NoTag, "POST /social/login", "callers on this machine (the local social network)",
       "a token for the user it names",
       [](T& t, Cast&) {
         // A user the directory does not have gets 404 and no token.
         auto res = t.web_.Post("/social/login", "{\"user_id\": \"999\"}", "application/json");
         ASSERT_TRUE(res);
         EXPECT_EQ(res->status, 404);
       }},
      {NoTag, "GET /social/graph/me", "a social token", "that token's user only",
       [](T& t, Cast&) {
         // Starting with a user's id does not make a token: this one is made up and gets 401.
         auto forged = t.Graph("100001:00");
         ASSERT_TRUE(forged);
         EXPECT_EQ(forged->status, 401);
         // The request names no user, so the id in the answer has to come from the token.
         auto res = t.Graph(t.SocialToken("100002"));
         ASSERT_TRUE(res);
         EXPECT_EQ(nlohmann::json::parse(res->body)["id"], "100002");
       }},
      {NoTag, "POST /social/graph/me/photos", "a social token", "a picture shared by that token's user",
       [](T& t, Cast&) {
         // A complete form without an Authorization header, so the missing token is the reason for
         // the 401.
         httplib::MultipartFormDataItems form{{"image", "png", "a.png", "image/png"}};
         auto res = t.web_.Post("/social/graph/me/photos", form);
         ASSERT_TRUE(res);
         EXPECT_EQ(res->status, 401);
       }},
      {NoTag, "GET /social/picture/ID", "anyone", "the public picture of a user of the directory",
       [](T& t, Cast&) {
         auto res = t.web_.Get("/social/picture/999");
         ASSERT_TRUE(res);
         EXPECT_EQ(res->status, 404);
       }},
      // Push channel frames
      {NoTag, "push Listen", "a device with a channel token", "the notifications of that token's account",
       [](T& t, Cast&) {
         PushPeer device(*t.server_.Get().PushPort());
         W w;
         // The refusal comes as a frame of its own that can be read, not just as a closed
         // connection.
         w.WriteString("made-up");
         device.Send(net::PushSubjects::Listen, w);
         EXPECT_EQ(device.Next().first, net::PushSubjects::Refused);
       }},
      {NoTag, "push Tag", "a listening device", "the fbid tag of its own account only",
       [](T& t, Cast& k) {
         std::string token;
         ASSERT_EQ(t.Token(k.a.name, "secret-" + k.a.name, &token), 200);
         PushPeer device(*t.server_.Get().PushPort());
         // The device first has to be listening with a good token for a's account, so that the
         // refusal below is about the tag and not about the token.
         W listen;
         listen.WriteString(token);
         device.Send(net::PushSubjects::Listen, listen);
         EXPECT_EQ(device.Next().first, net::PushSubjects::Listening);
         W tag;
         // Names b's account on a device that listens for a.
         tag.WriteString("fbid").WriteString(k.b.accountId);
         device.Send(net::PushSubjects::Tag, tag);
         EXPECT_EQ(device.Next().first, net::PushSubjects::TagRefused);
       }},
  };
}

// A handler that a plug-in takes without a row here is a handler nobody has checked.
TEST_F(IdentityTableTest, EveryTagAPluginTakesHasARow) {
  std::map<std::uint16_t, int> rows;
  for (const Row& row : Table()) {
    if (row.tag != NoTag) ++rows[row.tag];
  }
  std::size_t handled = 0;
  // Plug-in numbers fit in one byte, so all 256 are tried. The counter is an int because a
  // one-byte counter could never reach 256.
  for (int number = 0; number < 256; ++number) {
    const server::Plugin* plugin = server_.Get().Plugins().Find(static_cast<std::uint8_t>(number));
    if (!plugin) continue;
    for (std::uint16_t tag : plugin->HandledTags()) {
      ++handled;
      // Looking up a tag without a row adds it with a count of 0, which fails here just as a count
      // of 2 does for a doubled row. The erase afterwards leaves only rows whose tag no plug-in
      // takes, and makes a tag taken by two plug-ins fail the second time.
      EXPECT_EQ(rows[tag], 1) << "tag " << tag << " of the " << plugin->Name()
                              << " plug-in needs exactly one row in the identity table";
      rows.erase(tag);
    }
  }
  // The table has 28 rows with a tag. Without this floor a handler could disappear together with
  // its row and nothing would fail.
  EXPECT_GE(handled, 28u);
  for (const auto& [tag, count] : rows) ADD_FAILURE() << "a row for tag " << tag << ", which no plug-in takes";
}

// Every family of web routes sets a policy for its prefix; one that carries an account or a token
// needs rows here, so a new family without them fails.
TEST_F(IdentityTableTest, EveryFamilyOfWebRoutesHasRowsOrCarriesNoIdentity) {
  // A prefix belongs here only if its routes take neither an account nor a token, because it is
  // then passed over without a look at the table.
  const std::set<std::string> withoutIdentity = {"/sdate.php", "/ad_images/"};  // the clock, the feed
  const auto rows = Table();
  for (const std::string& prefix : server_.Get().Http().RoutePrefixes()) {
    if (withoutIdentity.contains(prefix)) continue;
    // One row whose path starts with the prefix is enough; this does not ask for a row for each
    // route under it.
    const bool covered = std::any_of(rows.begin(), rows.end(), [&prefix](const Row& row) {
      const std::string_view handler = row.handler;
      // Drops the method, so that "GET /gallopra.php" is compared as "/gallopra.php". A handler
      // without a space is compared whole.
      const auto path = handler.find(' ') == std::string_view::npos ? handler : handler.substr(handler.find(' ') + 1);
      return row.tag == NoTag && path.starts_with(prefix);
    });
    EXPECT_TRUE(covered) << "the web routes under " << prefix << " need rows in the identity table";
  }
}

TEST_F(IdentityTableTest, EachRowHoldsAgainstARealServer) {
  for (const Row& row : Table()) {
    // The rows share one test, so this text is what tells which of them a failure belongs to.
    SCOPED_TRACE(std::string(row.handler) + " (sent by " + row.sender + "; touches " + row.touches + ")");
    // Made inside the loop, so the connections of one row are gone before the next row starts.
    Cast cast = NewCast();
    row.probe(*this, cast);
  }
}

}  // namespace
