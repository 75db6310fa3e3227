// Writes the seed corpus of every fuzz target: each message tag of the protocol with a valid
// payload, in the input form of each target, and the files and pictures the other targets read.
//   fuzz_corpus OUTPUT_FOLDER FUZZ_KEY_PEM   (scripts/fuzz.sh --seed writes fuzz/corpus/ with it)
// Files are named after what they hold; regression inputs that scripts/fuzz.sh found live beside
// them under names of their own ("crash-..."), which this program never touches.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "base/file_io.hpp"
#include "base/png_codec.hpp"
#include "crypto/rsa.hpp"
#include "crypto/rsa_private_key.hpp"
#include "net/framing.hpp"
#include "net/friend_info.hpp"
#include "net/message_writer.hpp"
#include "net/push_note.hpp"
#include "net/push_subjects.hpp"
#include "net/rank_record.hpp"
#include "net/room_record.hpp"
#include "net/subjects.hpp"
#include "server/web/promotion_picture.hpp"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Set once by main before the first writer runs; Put joins every target folder onto it, so nothing
// may call Put earlier.
fs::path out;

// Writes one seed to out/target/name, making the folder on first use. An existing file of the same
// name is truncated and replaced, so a second run refreshes the seeds, and two seeds given the
// same name in one target leave only the later one. Binary mode keeps the bytes exactly as given.
void Put(const std::string& target, const std::string& name, const Bytes& bytes) {
  const fs::path folder = out / target;
  fs::create_directories(folder);
  std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Goes by the string's length, not by a terminator, so a zero byte in the text is written too. The
// seeds whose first byte is '\0' depend on that.
void PutText(const std::string& target, const std::string& name, const std::string& text) {
  Put(target, name, Bytes(text.begin(), text.end()));
}

// Runs fill on a new writer and copies the bytes out before the writer goes away. As fill has
// finished when this returns, lambdas passed here may capture locals by reference.
Bytes Payload(const std::function<void(net::MessageWriter&)>& fill) {
  net::MessageWriter w;
  fill(w);
  return Bytes(w.Data().begin(), w.Data().end());
}

// Joins the parts in the order given; used to set the selector bytes of a target in front of a
// payload built with Payload.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// One message of a harness input: head byte, subject, big-endian length, payload.
Bytes Msg(std::uint8_t head, std::uint16_t tag, const Bytes& payload = {}) {
  // Only the low byte of the tag is stored: the plug-in's range comes from the head, so the
  // subject is relative to it. The length goes high byte first, so 513 bytes of payload would give
  // 2, 1. Two bytes hold at most 65535; a longer payload would not fit this form.
  Bytes m{head, static_cast<std::uint8_t>(tag % 256), static_cast<std::uint8_t>(payload.size() >> 8),
          static_cast<std::uint8_t>(payload.size())};
  m.insert(m.end(), payload.begin(), payload.end());
  return m;
}

// Only the first field follows the argument; the rest is the same finished result for everyone. A
// caller that needs DbId to agree with the id has to set it afterwards, as the rank lambda in
// ServerStories does.
net::Rank SomeRank(const std::string& id) {
  return net::Rank{id, "Rider Seven", 0, 101.5f, "2", "notfb", 0, net::Rank::FinishedWayPoint};
}

// The name is derived from the id, so player 9 is "Rider9", which is also the name the client's
// PlayerLeft seed gives for id 9.
net::Player SomePlayer(std::uint32_t id, bool host) {
  return net::Player{id, "Rider" + std::to_string(id), host, 1, 3, 0, "2"};
}

// ---------------------------------------------------------------------------------------------
// Wire decoders

void WireTargets() {
  // Every tag of the protocol framed, a push frame and the control frame; a few broken streams.
  Bytes stream{7};
  // The four loops below take each range from its first to its last constant, both included, and
  // rely on the values between them being consecutive. A tag added after a range's last constant
  // gets no seed until that loop's bound is moved.
  std::vector<std::uint16_t> tags;
  for (std::uint16_t t = net::LoginSubjects::LoginUser; t <= net::LoginSubjects::BuyHorseFailed; ++t) tags.push_back(t);
  for (std::uint16_t t = net::FriendSubjects::FriendRequest; t <= net::FriendSubjects::AddFriendSucessfully; ++t)
    tags.push_back(t);
  for (std::uint16_t t = net::RoomSubjects::Create; t <= net::RoomSubjects::KickPlayer; ++t) tags.push_back(t);
  for (std::uint16_t t = net::RacingSubjects::SpeedFactor; t <= net::RacingSubjects::myWaypointNo; ++t)
    tags.push_back(t);
  // Each tag is written twice: alone in a file of its own, and appended to the stream that ends up
  // holding all of them, so frames are seen both singly and back to back.
  for (std::uint16_t tag : tags) {
    // Braces with one number make a vector of one byte with that value; parentheses would make
    // that many zero bytes. The lead bytes of the other inputs are built the same way.
    Bytes one{1};
    // A stand-alone text and number, not the payload the tag really carries: here only the framing
    // around it matters. The tag is repeated inside, so tag 5 holds "tag 5" and 5.
    const Bytes payload = Payload([&](auto& w) { w.WriteString("tag " + std::to_string(tag)).WriteInt32(tag); });
    net::Framing::Append(one, net::Framing::GameMessage, tag, payload);
    net::Framing::Append(stream, net::Framing::GameMessage, tag, payload);
    Put("frame_decoder", "tag_" + std::to_string(tag), one);
  }
  net::Framing::Append(stream, net::Framing::Control, net::Framing::ClientIdTag, Bytes{0, 7});
  net::Framing::Append(stream, net::Framing::GameMessage, net::PushSubjects::Notification, Payload([](auto& w) {
                         net::WritePushNote(w, net::PushNote{"Hi", {{"key", "value"}}});
                       }));
  Put("frame_decoder", "every_tag_in_one_stream", stream);
  // This seed and the next two are spelled out byte by byte, because Framing::Append takes no
  // length and so cannot be asked for a wrong one. Read high byte first after the lead byte, the
  // lengths are 65537, 2 and 3. The last one fits the three bytes that follow it, leaving the
  // flags as the only oddity.
  Put("frame_decoder", "length_over_the_maximum", Bytes{3, 0x00, 0x01, 0x00, 0x01, 0, 0, 1});
  Put("frame_decoder", "length_below_the_header", Bytes{3, 0, 0, 0, 2, 0, 0});
  Put("frame_decoder", "unknown_flags", Bytes{3, 0, 0, 0, 3, 9, 0, 1});

  // MessageReader: the reads of each kind over a payload that holds them.
  const Bytes all = Payload([](auto& w) {
    const std::vector<std::string> list{"one", "twö", "three"};
    // The order of these writes is the layout of the payload. The values make mistakes visible:
    // 513 has two different bytes (2 and 1), -5 needs its sign, and 1 shifted left by 40 does not
    // fit in 32 bits. The strings below include characters of more than one byte, and the last
    // write is an empty byte array.
    w.WriteByte(1).WriteBool(true).WriteUInt16(513).WriteInt32(-5).WriteUInt32(7).WriteInt64(1LL << 40);
    w.WriteSingle(1.5f)
        .WriteBytes(Bytes{1, 2, 3})
        .WriteString("Rider Seven ✓")
        .WriteString(u"Rider")
        .WriteStrings(list)
        .WriteBytes(Bytes{});
  });
  // The lead is 12 followed by the numbers 0 to 11, as many as there are writes in the payload
  // above. Adding, removing or moving a write there means changing this lead as well.
  Put("message_reader", "every_read_kind", Cat({Bytes{12, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, all}));
  Put("message_reader", "strings", Cat({Bytes{1, 8}, Payload([](auto& w) { w.WriteString("a").WriteString("😀"); })}));
  // The four bytes 0, 0, 0, 9 announce nine bytes, yet only one follows, so the read has to stop
  // at the end of the data.
  Put("message_reader", "count_past_the_end", Bytes{1, 7, 0, 0, 0, 9, 1});

  // Two records follow each other with no count or selector in front: a member who finished and a
  // computer rider still at way point 12.
  Put("record_rank", "computer_and_member", Payload([](auto& w) {
        net::WriteRank(w, SomeRank("7"));
        net::WriteRank(w, net::Rank{net::Rank::ComputerRiderId, "Blaze1234", 11, 0, "Ai", "notfb", 0, 12});
      }));
  // Lead byte 0 goes with room records and lead byte 1, in the next seed, with player records.
  Put("record_room", "open_rooms", Cat({Bytes{0}, Payload([](auto& w) {
                                          net::WriteRoom(w, net::Room{21, "500", 0, 5, 2});
                                          net::WriteRoom(w, net::Room{22, "10000", 2, 5, 5});
                                        })}));
  Put("record_room", "members", Cat({Bytes{1}, Payload([](auto& w) {
                                       net::WritePlayer(w, SomePlayer(7, true));
                                       net::WritePlayer(w, SomePlayer(9, false));
                                     })}));
  Put("record_push_note", "friend_request", Payload([](auto& w) {
        net::WritePushNote(w, net::PushNote{"Rider7 wants to be friends", {{"key", "2_Rider7_notfb"}}});
      }));
  // The empty counterpart of the seed above: a note with a text but no key and value pairs.
  Put("record_push_note", "no_data", Payload([](auto& w) { net::WritePushNote(w, net::PushNote{"Hello", {}}); }));
  // The length is passed explicitly because a string made from the bare literal would end at the
  // zero and lose the lead byte.
  PutText("record_friend_info", "text", std::string("\0", 1) + "2_Rider_Seven_notfb");
  // With lead byte 1 the friend text is written by WriteString, so it is framed as in a message,
  // whereas the seed above holds the bare characters.
  Put("record_friend_info", "in_a_payload",
      Cat({Bytes{1}, Payload([](auto& w) { w.WriteString("1234_Ann_FbLogin"); })}));
}

// ---------------------------------------------------------------------------------------------
// Server plug-ins (fuzz/server_harness.hpp). A story is the signed-in mask and its messages, each
// for a plug-in (0 login, 1 friends, 2 rooms, 3 racing) and a connection (0-2, ids 1-3, accounts
// 1-3); it is written for every server target with the plug-in counted from the target's own.

struct Step {
  // The absolute number of the plug-in, the same whichever target the story is written for;
  // ServerTargets turns it into an offset.
  int plugin;
  // Goes into the low two bits of the head unchanged, so it has to stay within 0 to 2; a larger
  // value would spill into the plug-in bits.
  int connection;
  std::uint16_t tag;
  Bytes payload;
};
struct Story {
  // Becomes the file name in all four server folders, so it must be unique among the stories: a
  // repeated name would overwrite the earlier story.
  std::string name;
  // Bit k signs in connection k before the first message: 1 is connection 0 alone, 3 is
  // connections 0 and 1, 7 is all three.
  std::uint8_t signedIn;
  std::vector<Step> steps;
};

// Builds the stories from a few shared steps and payloads defined first. Each story is one input
// and so starts in a fresh world: whatever it relies on, such as a room or a pending friend
// request, has to be made by its own earlier steps or by the signed-in mask.
std::vector<Story> ServerStories(const std::string& keyXml) {
  using L = net::LoginSubjects;
  using F = net::FriendSubjects;
  using R = net::RoomSubjects;
  using G = net::RacingSubjects;
  // Encrypts with the public half of the key whose private half the harness holds, so the server
  // can decrypt the password. A corpus made with another key would still have the right form but
  // would not sign in.
  auto encrypted = [&](const std::string& password) {
    return crypto::Rsa::Encrypt(Bytes(password.begin(), password.end()), keyXml);
  };
  auto u16 = [](std::uint16_t v) { return Payload([&](auto& w) { w.WriteUInt16(v); }); };
  auto text = [](const std::string& t) { return Payload([&](auto& w) { w.WriteString(t); }); };
  const Bytes room = u16(1);  // the first room made is room 1
  // Connection 0 makes the room and is its host. Every story that touches a room starts with this
  // step and has bit 0 in its mask; the joins and race messages name room 1 outright, so a second
  // room made before it would break them.
  const Step create{2, 0, R::Create,
                    Payload([](auto& w) { w.WriteString("500").WriteBool(true).WriteInt32(2).WriteByte(0); })};
  // Stories with this step have bit 1 in their mask, and those with join2 use mask 7, so the
  // joining connections are signed in.
  const Step join1{2, 1, R::Join, Payload([](auto& w) { w.WriteUInt16(1).WriteInt32(4); })};
  const Step join2{2, 2, R::Join, Payload([](auto& w) { w.WriteUInt16(1).WriteInt32(8); })};
  // Connection 0, signed in as account 1, asks account 2. The text is the sender's own id, name
  // and type, and connection 1 hands the same text back when it accepts or declines.
  const Step request{1, 0, F::FriendRequest, Payload([](auto& w) { w.WriteUInt32(2).WriteString("1_rider0_notfb"); })};
  // A member's own result: its connection id and its account id (connection k + 1 is account k + 1).
  auto rank = [&](const std::string& id) {
    // Takes the id as text and writes the room number first, then the record. Connection 1
    // therefore sends rank("2"), which names both its connection id and its account.
    return Payload([&](auto& w) {
      w.WriteUInt16(1);
      auto r = SomeRank(id);
      // Replaces the fixed value that SomeRank fills in, so that the account in the record is the
      // sender's.
      r.DbId = id;
      net::WriteRank(w, r);
    });
  };
  return {
      // login
      {"login_user",
       0,
       {{0, 0, L::LoginUser,
         Payload([&](auto& w) { w.WriteString("rider0").WriteBytes(encrypted("password1")).WriteString("notFb"); })},
        {0, 0, L::GetMyHorses, {}}}},
      {"login_user_wrong_password", 0, {{0, 1, L::LoginUser, Payload([&](auto& w) {
                                           w.WriteString("rider1").WriteBytes(encrypted("wrong")).WriteString("notFb");
                                         })}}},
      {"login_user_twice", 1, {{0, 0, L::LoginUser, Payload([&](auto& w) {
                                  // The mask has already signed connection 0 in as rider0, so this
                                  // LoginUser is a second sign-in of the same account on the same
                                  // connection.
                                  w.WriteString("rider0").WriteBytes(encrypted("password1")).WriteString("notFb");
                                })}}},
      {"add_user",
       0,
       {{0, 0, L::AddUser, Payload([&](auto& w) {
           // Starts with nobody signed in. The LoginUser step that follows must use the same name
           // and password as this one to reach the new account; the password is encrypted again
           // for it.
           w.WriteString("newrider")
               .WriteBytes(encrypted("secret12"))
               .WriteString("notfb")
               .WriteInt64(50000)
               .WriteString("New Rider");
         })},
        {0, 0, L::LoginUser,
         Payload([&](auto& w) { w.WriteString("newrider").WriteBytes(encrypted("secret12")).WriteString("notFb"); })}}},
      {"add_user_taken", 0, {{0, 0, L::AddUser, Payload([&](auto& w) {
                                // "rider1" is one of the accounts that the harness puts in the
                                // database, so the name is taken before the message arrives.
                                w.WriteString("rider1")
                                    .WriteBytes(encrypted("secret12"))
                                    .WriteString("notfb")
                                    .WriteInt64(50000)
                                    .WriteString("");
                              })}}},
      {"logout", 1, {{0, 0, L::LogoutUser, {}}, {0, 0, L::LogoutUser, {}}}},
      {"update_cash", 1, {{0, 0, L::UpdateCash, Payload([](auto& w) { w.WriteString("rider0").WriteInt64(1234); })}}},
      {"buy_horse", 1, {{0, 0, L::BuyHorse, Payload([](auto& w) { w.WriteInt32(3); })}, {0, 0, L::GetMyHorses, {}}}},
      {"server_only_login_tags",
       1,
       {{0, 0, L::LoginSuccess, {}}, {0, 0, L::FbLinkerUser, {}}, {0, 0, L::BuyHorseFailed, {}}}},
      // friends
      {"friend_request", 7, {request}},
      {"friend_accept", 7, {request, {1, 1, F::AcceptRequest, text("1_rider0_notfb")}, {1, 0, F::GetAllFriends, {}}}},
      {"friend_accept_by_id", 7, {request, {1, 1, F::AcceptRequest, text("1")}}},
      {"friend_decline", 7, {request, {1, 1, F::DeclineRequest, text("1_rider0_notfb")}}},
      {"friend_remove",
       7,
       {request,
        {1, 1, F::AcceptRequest, text("1_rider0_notfb")},
        {1, 0, F::RemoveFriend, text("2_rider1_notfb")},
        {1, 0, F::GetAllFriends, {}}}},
      {"friend_get_all", 1, {{1, 0, F::GetAllFriends, {}}}},
      {"friend_add_my_friends", 3, {{1, 0, F::AddMyFriends, Payload([](auto& w) {
                                       // One entry is an account of the harness and the other
                                       // matches none of the three, so both a known and an unknown
                                       // friend are looked up.
                                       const std::vector<std::string> list{"2_rider1_notfb", "fb123_Ann_FbLogin"};
                                       w.WriteStrings(list).WriteString("1_rider0_notfb");
                                     })}}},
      {"friend_get_online",
       7,
       {request,
        {1, 1, F::AcceptRequest, text("1_rider0_notfb")},
        {1, 0, F::GetOnlineFriends, text("1_rider0_notfb")}}},
      {"friend_request_not_signed_in", 0, {request}},
      // rooms
      {"room_create", 1, {create, {2, 0, R::GetOpenRooms, {}}}},
      {"room_join", 3, {create, join1, {2, 1, R::GetOpenRooms, {}}}},
      {"room_leave", 3, {create, join1, {2, 1, R::Leave, {}}, {2, 0, R::Leave, {}}}},
      {"room_start_game", 3, {create, join1, {2, 0, R::StartGame, room}}},
      {"room_ping", 3, {create, join1, {2, 0, R::PingSend, room}, {2, 1, R::PingSend, room}}},
      {"room_kick",
       7,
       {create, join1, join2, {2, 0, R::KickPlayer, Payload([](auto& w) { w.WriteUInt16(1).WriteUInt32(2); })}}},
      {"room_host_leaves", 7, {create, join1, join2, {2, 0, R::Leave, {}}, {2, 1, R::StartGame, room}}},
      {"room_logout_in_a_room", 3, {create, join1, {0, 1, L::LogoutUser, {}}}},
      // racing
      {"race_whole",
       7,
       {create,
        join1,
        join2,
        {2, 0, R::StartGame, room},
        {3, 0, G::AiGenrate, room},
        {3, 0, G::StartRace, room},
        {3, 1, G::SpeedFactor, Payload([](auto& w) { w.WriteUInt16(1).WriteSingle(12.5f); })},
        {3, 1, G::Jump, room},
        {3, 2, G::HitHurdle, room},
        {3, 1, G::myWaypointNo, Payload([](auto& w) { w.WriteUInt16(1).WriteInt32(5); })},
        {3, 0, G::RankPlayer, rank("1")},
        {3, 1, G::RankPlayer, rank("2")},
        {3, 2, G::RankPlayer, rank("3")},
        {3, 0, G::ReqResult, room}}},
      {"race_start", 3, {create, join1, {2, 0, R::StartGame, room}, {3, 0, G::StartRace, room}}},
      {"race_ai", 1, {create, {3, 0, G::AiGenrate, room}}},
      {"race_relays",
       3,
       {create,
        join1,
        {3, 0, G::StartRace, room},
        {3, 0, G::SpeedFactor, Payload([](auto& w) { w.WriteUInt16(1).WriteSingle(-3.f); })},
        {3, 1, G::Jump, room},
        {3, 1, G::HitHurdle, room},
        {3, 0, G::myWaypointNo, Payload([](auto& w) { w.WriteUInt16(1).WriteInt32(-10); })}}},
      {"race_rank",
       3,
       {create, join1, {3, 0, G::StartRace, room}, {3, 1, G::RankPlayer, rank("2")}, {3, 1, G::ReqResult, room}}},
      {"race_leave_during",
       3,
       {create, join1, {3, 0, G::StartRace, room}, {2, 1, R::Leave, {}}, {3, 0, G::ReqResult, room}}},
  };
}

// Writes each story four times, once per server target, with the same messages and different head
// bytes: the plug-in bits count from the target's own plug-in, so each folder needs its own
// encoding.
void ServerTargets(const std::string& keyXml) {
  // The position in this array is the plug-in number used in Step::plugin, so the order must stay
  // login, friends, rooms, racing.
  const char* names[4] = {"server_login", "server_friends", "server_rooms", "server_racing"};
  const auto stories = ServerStories(keyXml);
  for (int own = 0; own < 4; ++own) {
    for (const auto& story : stories) {
      Bytes input{story.signedIn};
      for (const auto& step : story.steps) {
        // Adding 4 keeps the left side from going negative, since % would then give a negative
        // result. For the racing target (3), a room step (2) gives (2 - 3 + 4) % 4 = 3: three
        // places on from racing, wrapping past login and friends.
        const int offset = (step.plugin - own + 4) % 4;
        // Connection in bits 0-1, offset in bits 2-3: connection 1 with offset 3 gives 1 | 12 =
        // 13.
        const auto head = static_cast<std::uint8_t>(step.connection | (offset << 2));
        const auto m = Msg(head, step.tag, step.payload);
        input.insert(input.end(), m.begin(), m.end());
      }
      Put(names[own], story.name, input);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Client protocol clients (fuzz/client_harness.hpp): byte 0 bit 0 in room 21, bit 1 training;
// head bits 0-2 frames to run, bits 3-4 the range counted from the target's own.

struct ClientStep {
  // Numbered like Step::plugin: 0 login, 1 friends, 2 rooms, 3 racing. There is no connection
  // field because the input form has no place for one.
  int plugin;
  std::uint16_t tag;
  Bytes payload;
};

// Encodes the steps for one client target only, unlike the server stories, which go to all four.
// The state byte comes first, then one message per step in order.
void PutClient(const std::string& target, int own, const std::string& name, std::uint8_t state,
               const std::vector<ClientStep>& steps) {
  Bytes input{state};
  for (const auto& step : steps) {
    const int offset = (step.plugin - own + 4) % 4;
    // The low 1 asks for one frame to run with each message, and the offset starts at bit 3 here,
    // not at bit 2 as for the server. A room reply in the racing target has offset 3, so its head
    // is 1 | 24 = 25.
    const auto m = Msg(static_cast<std::uint8_t>(1 | (offset << 3)), step.tag, step.payload);
    input.insert(input.end(), m.begin(), m.end());
  }
  Put(target, name, input);
}

void ClientTargets() {
  using L = net::LoginSubjects;
  using F = net::FriendSubjects;
  using R = net::RoomSubjects;
  using G = net::RacingSubjects;
  auto text = [](const std::string& t) { return Payload([&](auto& w) { w.WriteString(t); }); };
  auto textBool = [](const std::string& t, bool b) { return Payload([&](auto& w) { w.WriteString(t).WriteBool(b); }); };
  // The one-byte payload shared by most of the failure replies below; those that need another code
  // spell it out.
  const Bytes code1{1};

  // Login: every reply of the range.
  const std::vector<std::pair<std::string, ClientStep>> login = {
      {"login_success", {0, L::LoginSuccess, Payload([](auto& w) { w.WriteInt64(50000).WriteString("2"); })}},
      {"login_failed", {0, L::LoginFailed, code1}},
      {"logout_success", {0, L::LogoutSuccess, {}}},
      {"add_user_success", {0, L::AddUserSuccess, {}}},
      {"add_user_failed", {0, L::AddUserFailed, Bytes{5}}},
      {"fb_linker_user", {0, L::FbLinkerUser, {}}},
      {"login_success_already", {0, L::LoginSuccessAlready, {}}},
      {"get_my_horses", {0, L::GetMyHorses, Payload([](auto& w) { w.WriteInt32(2).WriteInt32(1).WriteInt32(4); })}},
      {"get_my_horses_failed", {0, L::GetMyHorsesFailed, code1}},
      {"buy_horse_success", {0, L::BuyHorseSuccess, Payload([](auto& w) { w.WriteInt32(3).WriteInt64(40000); })}},
      {"buy_horse_failed", {0, L::BuyHorseFailed, code1}},
  };
  // Each reply is an input of its own with state 0, so it is handled by a client that is neither
  // in a room nor in training.
  for (const auto& [name, step] : login) PutClient("client_login", 0, name, 0, {step});

  // Rooms.
  const Bytes roomAndMe = Payload([](auto& w) {
    // Room 21 is the room that bit 0 of the state byte puts the client in. Player 7 is the client
    // itself, here alone and host.
    net::WriteRoom(w, net::Room{21, "500", 0, 5, 1});
    net::WritePlayer(w, SomePlayer(7, true));
  });
  const Bytes roomAndAll = Payload([](auto& w) {
    // The last number of the room, 3, agrees with the three player records that follow. Player 9
    // is host and the client, 7, comes last, so the PlayerLeft seed for 9 removes the host.
    net::WriteRoom(w, net::Room{21, "500", 0, 5, 3});
    net::WritePlayer(w, SomePlayer(9, true));
    net::WritePlayer(w, SomePlayer(11, false));
    net::WritePlayer(w, SomePlayer(7, false));
  });
  const Bytes openRooms = Payload([](auto& w) {
    net::WriteRoom(w, net::Room{21, "500", 0, 5, 2});
    net::WriteRoom(w, net::Room{22, "10000", 2, 5, 4});
  });
  // The id of the player who left, then a second id, 7, then the leaver's name. Both ids are in
  // roomAndAll, so this reply belongs after a JoinSuccess that carries it.
  const Bytes playerLeft = Payload([](auto& w) { w.WriteUInt16(9).WriteUInt32(7).WriteString("Rider9"); });
  const std::vector<std::pair<std::string, std::vector<ClientStep>>> rooms = {
      {"get_open_rooms", {{2, R::GetOpenRooms, openRooms}}},
      {"get_open_rooms_failed", {{2, R::GetOpenRoomsFailed, {}}}},
      {"create_success_then_leave", {{2, R::CreateSuccess, roomAndMe}, {2, R::LeaveSuccess, {}}}},
      {"create_failed", {{2, R::CreateFailed, code1}}},
      {"join_success_and_others",
       {{2, R::JoinSuccess, roomAndAll},
        {2, R::PlayerJoined, Payload([](auto& w) { net::WritePlayer(w, SomePlayer(12, false)); })},
        {2, R::PlayerLeft, playerLeft},
        {2, R::PingSend, Payload([](auto& w) { w.WriteUInt16(11); })},
        {2, R::StartGameSuccess, {}}}},
      {"join_failed", {{2, R::JoinFailed, Bytes{2}}}},
      {"start_game_failed", {{2, R::StartGameFailed, code1}}},
  };
  // State 1 starts every one of these inside room 21, including the create and join replies.
  for (const auto& [name, steps] : rooms) PutClient("client_rooms", 2, name, 1, steps);

  // Racing, with the room replies that share the race scene.
  const Bytes ranks = Payload([](auto& w) {
    // True introduces the list of results; the rank_player_not_final seed sends false with no
    // records after it.
    w.WriteBool(true);
    net::WriteRank(w, SomeRank("7"));
    // A computer rider carries ComputerRiderId in place of a player's id, and its way point is
    // -10, not the finished value that SomeRank uses.
    net::WriteRank(w, net::Rank{net::Rank::ComputerRiderId, "Blaze1234", 11, 110.f, "Ai", "notfb", 0, -10});
  });
  const std::vector<std::pair<std::string, std::vector<ClientStep>>> racing = {
      {"start_race", {{3, G::StartRace, {}}}},
      {"rank_player", {{3, G::RankPlayer, ranks}}},
      {"rank_player_not_final", {{3, G::RankPlayer, Payload([](auto& w) { w.WriteBool(false); })}}},
      {"ai_generate", {{3, G::AiGenrate, Payload([](auto& w) { w.WriteString("Blaze1234").WriteInt32(9); })}}},
      {"join_then_race",
       {{2, R::JoinSuccess, roomAndAll},
        {3, G::AiGenrate, Payload([](auto& w) { w.WriteString("Ace0001").WriteInt32(3); })},
        {3, G::StartRace, {}},
        {2, R::PlayerLeft, playerLeft},
        {3, G::RankPlayer, ranks}}},
  };
  // The room replies among the steps keep plug-in number 2; PutClient works out their offset from
  // the racing target.
  for (const auto& [name, steps] : racing) PutClient("client_racing", 3, name, 1, steps);

  // Relayed race messages for the horses of players 7 and 9.
  auto relay = [](std::uint16_t sender, const std::function<void(net::MessageWriter&)>& rest) {
    // Puts the sender's id in front of whatever rest writes. Jump and HitHurdle carry nothing
    // more, so they pass a lambda that writes nothing.
    return Payload([&](auto& w) {
      w.WriteUInt16(sender);
      rest(w);
    });
  };
  const std::vector<std::pair<std::string, std::vector<ClientStep>>> speed = {
      {"speed_factor",
       {{3, G::SpeedFactor, relay(9, [](auto& w) { w.WriteSingle(5.f); })},
        {3, G::SpeedFactor, relay(7, [](auto& w) { w.WriteSingle(30.f); })}}},
      {"jump", {{3, G::Jump, relay(9, [](auto&) {})}, {3, G::Jump, relay(7, [](auto&) {})}}},
      {"hit_hurdle", {{3, G::HitHurdle, relay(9, [](auto&) {})}, {3, G::HitHurdle, relay(7, [](auto&) {})}}},
      {"waypoint", {{3, G::myWaypointNo, relay(9, [](auto& w) { w.WriteInt32(6); })}}},
      {"player_left",
       {{3, G::SpeedFactor, relay(9, [](auto& w) { w.WriteSingle(50.f); })}, {2, R::PlayerLeft, playerLeft}}},
  };
  // Each story is written twice, with state 1 (in the room) and state 3 (in the room and in
  // training). The "_training" suffix keeps the second file from replacing the first.
  for (const auto& [name, steps] : speed) {
    PutClient("client_speed_factor", 3, name, 1, steps);
    PutClient("client_speed_factor", 3, name + "_training", 3, steps);
  }

  // Friends.
  const Bytes lists2 = Payload([](auto& w) {
    const std::vector<std::string> on{"2_rider1_notfb"}, off{"3_rider2_fb99"};
    w.WriteStrings(on).WriteStrings(off);
  });
  const Bytes lists4 = Payload([](auto& w) {
    // The last of the four lists is left empty, so the seed also covers a list with a count of
    // zero.
    const std::vector<std::string> a{"2_rider1_notfb"}, b{"3_rider2_fb99"}, c{"4_Ann_notfb"}, d{};
    w.WriteStrings(a).WriteStrings(b).WriteStrings(c).WriteStrings(d);
  });
  const std::vector<std::pair<std::string, ClientStep>> friends = {
      {"friend_request", {1, F::FriendRequest, text("2_rider1_notfb")}},
      {"request_failed", {1, F::RequestFailed, code1}},
      {"request_success", {1, F::RequestSuccess, text("2_rider1_notfb")}},
      {"accept_success", {1, F::AcceptRequestSuccess, textBool("2_rider1_notfb", true)}},
      {"accept_failed", {1, F::AcceptRequestFailed, code1}},
      {"decline_success", {1, F::DeclineRequestSuccess, textBool("2_rider1_notfb", false)}},
      {"decline_failed", {1, F::DeclineRequestFailed, code1}},
      {"remove_success", {1, F::RemoveFriendSuccess, textBool("2_rider1_notfb", false)}},
      {"remove_failed", {1, F::RemoveFriendFailed, code1}},
      {"get_all_friends", {1, F::GetAllFriends, lists4}},
      {"get_all_friends_failed", {1, F::GetAllFriendsFailed, code1}},
      {"friend_logged_in", {1, F::FriendLoggedIn, text("2_rider1_notfb")}},
      {"friend_logged_out", {1, F::FriendLoggedOut, text("2")}},
      {"get_online_friends", {1, F::GetOnlineFriends, lists2}},
      {"add_friend_successfully", {1, F::AddFriendSucessfully, {}}},
  };
  // As with login, one reply per input and state 0; the own plug-in is 1, so every head has offset
  // 0.
  for (const auto& [name, step] : friends) PutClient("client_friends", 1, name, 0, {step});
}

// ---------------------------------------------------------------------------------------------
// Files, answers and pictures

void FileTargets() {
  // The first byte picks the file the target writes: '\0' is even and means settings.json, '\1' in
  // the next seed is odd and means credentials.json.
  PutText("settings_file", "settings",
          std::string(1, '\0') +
              R"({"level":{"int":3},"winAvg":{"float":0.75},"rankstars":{"int":4},"itemSelected":{"int":2},)"
              R"("buyItem3":{"int":1},"sound":{"int":0},"music":{"int":1},"username":{"string":"Rider7"}})");
  PutText("settings_file", "credentials", std::string(1, '\1') + R"({"password":{"string":"pa55 wörd"}})");
  // Cut off in the middle of a value, so the JSON cannot be parsed.
  PutText("settings_file", "damaged", std::string(1, '\0') + R"({"level":{"int":)");
  // Well-formed JSON whose values have the wrong shape: a float where the settings above hold an
  // int, a string for sound, and an array where an object is expected.
  PutText("settings_file", "wrong_types",
          std::string(1, '\0') + R"({"level":{"float":2.5},"sound":{"string":"on"},"music":[1]})");

  PutText("promotion_feed", "feed",
          R"(true_0_[{"name":"Horse Jump","id":"com.gallopra.jump"},{"name":"Derby","id":"com.gallopra.derby"}])");
  // Pairs an id with spaces in it with a well-formed one, so a bad entry and a good one are met in
  // the same list.
  PutText("promotion_feed", "priority_and_bad_id",
          R"(false_2_[{"name":"x","id":"not a package"},{"name":"y","id":"com.a.b"}])");
  // The same kind of list without the flag and number that come before it in the other two seeds.
  PutText("promotion_feed", "array_only", R"([{"name":"Horse Jump","id":"com.gallopra.jump"}])");

  // The first byte modulo 3 picks the reader: 0 here, 1 and 2 in the next two seeds. One friend's
  // id is a string and the other's a number, so both forms reach ParseFriends.
  PutText("social_answers", "friends",
          std::string(1, '\0') + R"({"friends":{"data":[{"id":"123","name":"Ann"},{"id":456,"name":"Bo"}]}})");
  // The user_id is the one the target configures, so a session accepted from this file passes its
  // check that the signed-in user is the configured one.
  PutText("social_answers", "session", std::string(1, '\1') + R"({"user_id":"rider.7","access_token":"t0k3n"})");
  PutText("social_answers", "profile",
          std::string(1, '\2') + R"({"id":"rider.7","name":"Rider \u00e9","n":[1,2.5,true,null]})");

  base::RgbaPicture picture{3, 2, {}};
  // Four bytes per pixel, 24 in all. Red rises by 40 from 0 to 200 over the six pixels; from the
  // eighth pixel on, 40 * i would no longer fit in a byte, so a larger picture needs a smaller
  // step.
  for (int i = 0; i < 3 * 2; ++i)
    picture.rgba.insert(picture.rgba.end(), {static_cast<std::uint8_t>(40 * i), 200, 30, 255});
  const auto png = base::PngCodec::Encode(picture.width, picture.height, picture.rgba);
  // The same pixels encoded without the alpha channel, so the decoder meets both pixel layouts.
  const auto rgb = base::PngCodec::Encode(picture.width, picture.height, picture.rgba, false);
  Put("png_decode", "rgba", *png);
  Put("png_decode", "rgb", *rgb);
  Put("image_decode", "png", *png);
  // The picture maker of the server supplies the JPEG, so no image file has to be kept for it.
  Put("image_decode", "jpeg", server::PromotionPicture::Make("com.gallopra.jump", 16, 8));
}

}  // namespace

// Exits with 2 for wrong arguments, 1 if the key file cannot be read and 0 once the seeds are
// written.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: fuzz_corpus OUTPUT_FOLDER FUZZ_KEY_PEM\n";
    return 2;
  }
  out = argv[1];
  // Read before any target is written, so a wrong key path ends the program with the output folder
  // untouched.
  const auto pem = base::ReadWholeFile(argv[2]);
  if (!pem) {
    std::cerr << "fuzz_corpus: cannot read " << argv[2] << "\n";
    return 1;
  }
  WireTargets();
  // Only the server stories need the key, and only its public half, in the XML form that
  // Rsa::Encrypt takes.
  ServerTargets(crypto::RsaPrivateKey::FromPem(*pem).PublicKeyXml());
  ClientTargets();
  FileTargets();
  return 0;
}
