#include "game/scenes/race_scene.hpp"

#include <string_view>

#include "engine/core/game_object.hpp"
#include "engine/graphics/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/race/follow_camera.hpp"
#include "game/race/my_player_controller.hpp"
#include "game/race/racing_manager.hpp"
#include "game/race/rotate_cam.hpp"
#include "game/race/ui_controller.hpp"
#include "game/rooms/room_manager.hpp"
#include "game/scenes/race_gauge.hpp"
#include "game/scenes/race_horses.hpp"
#include "game/scenes/race_scenery.hpp"
#include "game/scenes/race_track.hpp"
#include "game/scenes/race_track_shape.hpp"
#include "game/screens/back_key.hpp"
#include "game/screens/race_keys.hpp"

namespace game {

// The race HUD's builder (help, countdown, pot, result board and the race controller), from the
// HUD's own sources.
void BuildRaceHud(engine::GameObject* canvas);

namespace {

using engine::Color;
using engine::GameObject;

const Color kSky = Color::FromBytes(150, 196, 236);

// The first object at or below `root` with a component that answers `message`.
GameObject* Answering(GameObject* root, std::string_view message) {
  if (!root) return nullptr;
  for (auto& c : root->components())
    if (c->Messages().Find(message)) return root;
  for (engine::Transform* child : root->transform().children())
    if (GameObject* found = Answering(&child->gameObject(), message)) return found;
  return nullptr;
}

GameObject* OrbitCamera() {
  auto* orbit = GameObject::Create("RotateCam");
  orbit->SetActive(false);
  auto* cam = orbit->AddComponent<engine::Camera>();
  cam->depth = 1;
  cam->backgroundColor = kSky;
  orbit->AddComponent<RotateCam>();
  return orbit;
}

}  // namespace

void BuildRaceScene() {
  // Room traffic goes on in the race: members join and leave, the host changes. The roster comes
  // along from the menu on its own persistent object; this scene must not hold a roster of its own
  // (a second one would empty the list as it wakes).
  GameObject::Create("RoomManager")->AddComponent<RoomManager>();
  GameObject::Create("RacingManager")->AddComponent<RacingManager>();

  BuildRaceScenery();
  const RaceTrack track = BuildRaceTrack();
  GameObject* orbit = OrbitCamera();
  const RaceHorseTemplates templates = BuildRaceHorseTemplates(orbit);
  const RaceGauge gauge = BuildRaceGauge();

  GameObject* hud = GameObject::Create("RaceHud");
  hud->AddComponent<engine::Canvas>();
  BuildRaceHud(hud);

  // The main camera waits inactive until the controller knows its scene, since a training run
  // creates its horse as the controller wakes.
  GameObject* main = GameObject::Create("Main Camera");
  main->SetActive(false);
  main->SetTag("MainCamera");
  const engine::Vector3 start = RaceTrackShape::At(RaceTrackShape::Radius(2), RaceTrackShape::StartOf(2));
  main->transform().SetPosition(start + engine::Vector3{-6, 5, -8});
  main->transform().LookAt(start);
  auto* cam = main->AddComponent<engine::Camera>();
  cam->backgroundColor = kSky;
  cam->farClipPlane = 1500;
  main->AddComponent<FollowCamera>();
  auto* player = main->AddComponent<MyPlayerController>();
  player->uiCont_script = Answering(hud, "StartTimer");
  for (size_t i = 0; i < 2; ++i) {
    player->horses[i] = templates.own[i];
    player->OtherPlayerHorses[i] = templates.other[i];
    player->AiHorses[i] = templates.ai[i];
  }
  player->wps = track.wps;
  player->starts = track.starts;
  player->Hurdles = track.hurdles;
  player->FinishObj = track.finish;
  player->sui = gauge.needle;
  player->hitBtn = gauge.hit;
  player->TimeShow = gauge.clockPanel;
  player->RankText = gauge.rank;
  if (engine::Transform* map = hud->transform().Find("MapPosiBg/MapPosi"))
    player->MapPosi = map->gameObject().GetComponent<engine::Slider>();
  gauge.hit->onClick.AddListener(player, [player] { player->hit(); });
  if (auto* label = gauge.hit->transform().GetChild(0)->gameObject().GetComponent<engine::Button>())
    label->onClick.AddListener(player, [player] { player->hit(); });
  gauge.camera->onClick.AddListener(player, [player] { player->ChangeCam(); });
  gauge.canvas->AddComponent<RaceKeys>()->controller = player;
  // The dial and its hit button come and go with the HUD's race controls. Leave (above every
  // overlay, on the controls' canvas) and Escape leave as the HUD's Menu button does.
  if (engine::Transform* controls = hud->transform().Find("ControlObj"))
    if (engine::Transform* dial = gauge.canvas->transform().Find("Gauge")) dial->SetParent(controls, true);
  if (auto* ui = hud->GetComponentInChildren<UiController>(true)) {
    gauge.canvas->AddComponent<BackKey>()->onBack.AddListener(ui, [ui] { ui->LeaveGame(); });
    gauge.leave->onClick.AddListener(ui, [ui] { ui->LeaveGame(); });
  }
  main->SetActive(true);
}

}  // namespace game
