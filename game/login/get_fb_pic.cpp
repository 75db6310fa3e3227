/*
 * Shows a player's social picture in an image, with the default picture until it arrives.
 * GetPicture uses the signed-in player's id, while ShowPic takes any id. ShowPic sets the default
 * first, so a missing id, a failed request or an empty answer simply leaves it there.
 */
#include "game/login/get_fb_pic.hpp"

#include <exception>

#include "engine/platform/log.hpp"
#include "engine/ui/image.hpp"
#include "game/core/game_manager.hpp"
#include "sdk/social/social_sdk.hpp"

namespace game {

const engine::MessageTable& GetFbPic::Messages() const {
  static const engine::MessageTable table{{"GetPicture", &GetFbPic::GetPicture}, {"DefualtImg", &GetFbPic::DefualtImg}};
  return table;
}

void GetFbPic::DefualtImg() {
  if (MyPic) MyPic->sprite = DefaultPic;
}

void GetFbPic::ShowPic(const std::optional<std::string>& id) {
  // Numbers the requests so that late answers are dropped: if request 1 answers after request 2
  // began, 1 no longer equals request_ and the newer choice stays.
  const uint64_t request = ++request_;
  DefualtImg();
  if (!id || id->empty() || *id == "notfb") return;
  try {
    auto& sdk = sdk::social::SocialSdk::Current();
    // The answer may come after this component is gone; the callback tests the reference before
    // using it.
    engine::Ref<GetFbPic> self(this);
    sdk.GetPicture(
        sdk.PictureUrl(*id, kPictureSide, kPictureSide), [self, request, who = *id](const sdk::social::GraphResult& r) {
          if (!self || self->request_ != request) return;
          if (!r.error.empty() || !r.texture) {
            engine::LogWarning("the picture of " + who +
                               " could not be loaded: " + (r.error.empty() ? std::string("no picture") : r.error));
            return;
          }
          if (self->MyPic) self->MyPic->sprite = engine::Sprite::Create(r.texture, "fb_" + who);
        });
  } catch (const std::exception& e) {
    engine::LogError(std::string("the picture request could not be made: ") + e.what());
  }
}

void GetFbPic::GetPicture() {
  const GameManager& gm = GameManager::Instance();
  if (gm.isFbLogin) {
    ShowPic(gm.MyFbId);
  } else {
    DefualtImg();
  }
}

}  // namespace game
