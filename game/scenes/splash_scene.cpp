#include "game/scenes/splash_scene.hpp"
#include "game/scenes/scene_layout.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/ads/ads_object.hpp"
#include "game/core/game_control.hpp"
#include "game/core/network_conn_msg.hpp"
#include "game/core/server_client.hpp"
#include "game/core/splash_loading.hpp"
#include "game/friends/game_start.hpp"
#include "game/scenes/network_alert.hpp"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

using layout::Placed;
using layout::Stretched;

engine::Text* AddText(GameObject* o, const char* text, int size, engine::FontStyle style) {
  return layout::AddText(o, text, size, Color::white(), engine::TextAnchor::MiddleCenter, style);
}

}  // namespace

engine::GameObject* CreateConnectionObject() {
  GameObject* o = GameObject::Create("GameControl");
  // The client first: GameControl takes it from the object when it wakes.
  o->AddComponent<ServerClient>();
  o->AddComponent<GameControl>();
  // The watchdog beside them, with its alert canvas on the same persistent object.
  BuildNetworkAlert(o, o->AddComponent<NetworkConnMsg>());
  return o;
}

void BuildSplashScene() {
  if (!GameControl::Client() && !engine::FindObjectOfType<GameControl>(true)) CreateConnectionObject();
  CreateAdsObject();  // the persistent "ads" object; a copy from an earlier run of this scene stays the one

  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<engine::Canvas>();
  Stretched("Background", canvas)->AddComponent<engine::Image>()->color = Color::FromBytes(22, 74, 40);
  AddText(Placed("Title", canvas, {1000, 180}, {0, -70}), "Gallopra", 120, engine::FontStyle::Bold);

  GameObject* loading = Placed("Loading", canvas, {560, 28}, {0, 140});
  auto* track = loading->AddComponent<engine::Image>();
  track->sprite = "panel_rounded";
  track->type = engine::Image::Type::Sliced;
  track->color = Color::FromBytes(12, 40, 22);
  auto* fill = Stretched("Fill", loading, {4, 4})->AddComponent<engine::Image>();
  fill->type = engine::Image::Type::Filled;
  fill->fillAmount = 0;
  fill->color = Color::FromBytes(240, 190, 60);
  AddText(Placed("LoadingText", canvas, {560, 40}, {0, 190}), "Loading...", 28, engine::FontStyle::Normal);

  auto* splash = GameObject::Create("SplashLoading")->AddComponent<SplashLoading>();
  splash->progressBar = fill;
  // The push service is set up as the game starts; the friend panel sets it up again at sign-in.
  splash->gameObject().AddComponent<GameStart>();
}

}  // namespace game
