/*
 * Fills an invitation popup and, when the player accepts, passes the room's id to subscribers of a
 * static event. AcceptJoinReq checks and sends the values stored by Initilazie, which therefore
 * has to run first.
 */
#include "game/friends/join_req_intitialize.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/text.hpp"
#include "game/core/game_manager.hpp"
#include "game/login/get_fb_pic.hpp"

namespace game {

namespace {
struct Statics {
  engine::Event<uint16_t> onSimpleJoinRequest;
};
Statics& State() { return engine::World::Current().Static<Statics>(); }
}  // namespace

engine::Event<uint16_t>& JoinReqIntitialize::onSimpleJoinRequest() { return State().onSimpleJoinRequest; }

void JoinReqIntitialize::Initilazie(const std::string& namer, uint16_t roomID, const std::string& fbid,
                                    int32_t cashRoom) {
  if (SenderName) SenderName->text = namer;
  if (CashText) CashText->text = "Entry fee: " + std::to_string(cashRoom);
  fbId = fbid;
  roomId = roomID;
  roomCash = cashRoom;
  // The picture loader is looked for on the second child, so the order of the children matters.
  if (transform().childCount() > 1)
    if (auto* loader = transform().GetChild(1)->gameObject().GetComponent<GetFbPic>()) loader->ShowPic(fbId);
}

void JoinReqIntitialize::AcceptJoinReq() {
  auto& event = State().onSimpleJoinRequest;
  // A purse equal to the fee is enough: 100 pays a fee of 100. With less, the popup just closes.
  if (GameManager::Instance().Mycash >= roomCash && event.HasSubscribers()) event.Raise(roomId);
  Close();
}

void JoinReqIntitialize::Close() { gameObject().SetActive(false); }

}  // namespace game
