#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/sprite.hpp"

namespace engine {
class Image;
}

namespace game {

// Shows a player's social profile picture in an image, with a default picture first and for
// players without one.
class GetFbPic : public engine::Component {
 public:
  static constexpr int kPictureSide = 128;

  engine::Ref<engine::Image> MyPic;
  engine::Sprite DefaultPic;

  // The picture of the social user `id`; absent or "notfb" keeps the default.
  void ShowPic(const std::optional<std::string>& id);
  // The local player's picture when signed in through the social network, else the default.
  void GetPicture();
  void DefualtImg();
  const engine::MessageTable& Messages() const override;

 private:
  // Answers to an older ShowPic are dropped, so a row reused for another player never ends up
  // with the previous player's face.
  uint64_t request_ = 0;
};

}  // namespace game
