/*
 * Builds the level selection on a bare canvas, or a playable level when one has been asked for.
 * For a level, the ride comes first (track, gauge, player controller), then the manager with its
 * sounds, then the HUD. After that each level plan becomes an inactive content object with a goal
 * and flags, entered in the manager's list in plan order. The order matters because goals point at
 * the track's hurdles and the HUD's texts, and the manager reads the horse from the controller
 * that the ride has already woken.
 */
#include "game/scenes/level_scene.hpp"

#include <string>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/sound_catalog.hpp"
#include "engine/core/game_object.hpp"
#include "engine/graphics/camera.hpp"
#include "engine/graphics/mesh_builder.hpp"
#include "engine/graphics/mesh_renderer.hpp"
#include "engine/graphics/primitives.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/text.hpp"
#include "game/ads/ads_object.hpp"
#include "game/core/game_manager.hpp"
#include "game/levels/level_goal.hpp"
#include "game/levels/level_hud.hpp"
#include "game/levels/level_manager.hpp"
#include "game/levels/level_plan.hpp"
#include "game/levels/level_select.hpp"
#include "game/levels/level_select_screen.hpp"
#include "game/race/follow_camera.hpp"
#include "game/race/my_player_controller.hpp"
#include "game/race/rotate_cam.hpp"
#include "game/scenes/race_gauge.hpp"
#include "game/scenes/race_horses.hpp"
#include "game/scenes/race_scenery.hpp"
#include "game/scenes/race_track.hpp"
#include "game/scenes/race_track_shape.hpp"
#include "game/screens/race_keys.hpp"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;
using Shape = RaceTrackShape;

const Color kSky = Color::FromBytes(150, 196, 236);
// Flag positions and the camera's starting point are both computed from this one lane, so changing
// it moves them together.
constexpr int kLane = 2;  // the lane of a training ride

// The object is switched off before its components are added, so building it does not put the
// orbit view on screen. The horse templates are built with this object, so it has to exist before
// them.
GameObject* OrbitCamera() {
  auto* orbit = GameObject::Create("RotateCam");
  orbit->SetActive(false);
  auto* cam = orbit->AddComponent<engine::Camera>();
  cam->depth = 1;
  cam->backgroundColor = kSky;
  orbit->AddComponent<RotateCam>();
  return orbit;
}

// A tall flag on the lane, `metres` after the lane's start.
GameObject* Flag(GameObject* parent, int index, float metres) {
  // Radius and distance along the lane: position and heading are both taken from this pair, so a
  // flag stands square to the lane in a bend too. With `metres` 0 it stands at the lane's start.
  const float r = Shape::Radius(kLane);
  const float u = Shape::StartOf(kLane) + metres;
  auto* flag = GameObject::Create("LevelFlag" + std::to_string(index), &parent->transform());
  flag->transform().SetPosition(Shape::At(r, u));
  engine::MeshBuilder look;
  const engine::Mesh box = engine::Primitives::Build(engine::PrimitiveType::Box);
  // The cross product of the riding direction and up is a level vector pointing sideways over the
  // lane; posts and banner are laid out along it.
  const Vector3 across = Vector3::Cross(Shape::Heading(r, u), Vector3{0, 1, 0}).normalized();
  // One post 0.2 beyond each edge of the lane. The centre height of 2.2 is half the post's 4.4.
  for (float side : {-1.0f, 1.0f})
    look.Add(box, across * (side * (Shape::LaneWidth / 2 + 0.2f)) + Vector3{0, 2.2f, 0}, engine::Quaternion::identity(),
             {0.14f, 4.4f, 0.14f}, Color::white());
  // LookRotation turns the box's z axis sideways, so the long third size spans the lane: LaneWidth
  // + 0.4 is exactly the distance between the two post centres.
  look.Add(box, Vector3{0, 4.2f, 0}, engine::Quaternion::LookRotation(across), {0.1f, 0.7f, Shape::LaneWidth + 0.4f},
           Color::FromBytes(250, 120, 20));
  flag->AddComponent<engine::MeshRenderer>(look.Build());
  return flag;
}

// The track, the player's horse alone on its lane (a training ride: nothing is sent to a server)
// and the race controls; returns the controller on the main camera.
MyPlayerController* BuildRide(RaceTrack& track, RaceGauge& gauge) {
  BuildRaceScenery();
  track = BuildRaceTrack();
  GameObject* orbit = OrbitCamera();
  const RaceHorseTemplates templates = BuildRaceHorseTemplates(orbit);
  gauge = BuildRaceGauge();

  GameObject* main = GameObject::Create("Main Camera");
  // The camera object stays off until every field of the controller is filled; otherwise the
  // controller could wake without its horses, track or gauge.
  main->SetActive(false);
  main->SetTag("MainCamera");
  const Vector3 start = Shape::At(Shape::Radius(kLane), Shape::StartOf(kLane));
  // A starting view behind and above the lane's start, turned to look at it.
  main->transform().SetPosition(start + Vector3{-6, 5, -8});
  main->transform().LookAt(start);
  auto* cam = main->AddComponent<engine::Camera>();
  cam->backgroundColor = kSky;
  cam->farClipPlane = 1500;
  main->AddComponent<FollowCamera>();
  auto* player = main->AddComponent<MyPlayerController>();
  // Own, other and AI horses come in two variants each, and the index has to mean the same variant
  // in all three arrays.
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
  gauge.hit->onClick.AddListener(player, [player] { player->hit(); });
  // The gauge's first child may carry a Button of its own; a press there has to count as a hit as
  // well. GetChild(0) requires the hit button to have at least one child.
  if (auto* label = gauge.hit->transform().GetChild(0)->gameObject().GetComponent<engine::Button>())
    label->onClick.AddListener(player, [player] { player->hit(); });
  gauge.camera->onClick.AddListener(player, [player] { player->ChangeCam(); });
  gauge.canvas->AddComponent<RaceKeys>()->controller = player;
  // A level has no field to rank against.
  if (engine::Transform* pos = gauge.canvas->transform().Find("PositionPanel")) pos->gameObject().SetActive(false);
  main->SetActive(true);
  return player;
}

void BuildLevelPlay() {
  // Set before the ride is built, because the controller wakes inside BuildRide and a later change
  // would come after that.
  GameManager::Instance().isTrainingMode = true;
  RaceTrack track;
  RaceGauge gauge;
  MyPlayerController* player = BuildRide(track, gauge);

  GameObject* managerObj = GameObject::Create("LevelManager");
  auto* manager = managerObj->AddComponent<LevelManager>();
  manager->PlayerMain = player->meraHorse;
  GameObject* spawn = GameObject::Create("SpawnPoint", &managerObj->transform());
  // Without a horse the spawn point stays where it was created; otherwise it takes over the
  // horse's position and rotation.
  if (GameObject* horse = player->meraHorse.get())
    spawn->transform().SetPositionAndRotation(horse->transform().position(), horse->transform().rotation());

  auto* music = GameObject::Create("Background_SFX", &managerObj->transform())->AddComponent<engine::AudioSource>();
  music->clip = engine::SoundCatalog::Clip("race_music");
  music->loop = true;
  music->volume = 0.5f;
  music->playOnAwake = true;
  GameObject* ticking = GameObject::Create("CoundDownSFX", &managerObj->transform());
  // The looping tick is set to play on awake, so keeping its object inactive keeps it silent;
  // activating the object is what starts it.
  ticking->SetActive(false);
  auto* tick = ticking->AddComponent<engine::AudioSource>();
  tick->clip = engine::SoundCatalog::Clip("tick");
  tick->loop = true;
  tick->playOnAwake = true;
  manager->SFX_Elements.Background_SFX = &music->gameObject();
  manager->SFX_Elements.CoundDownSFX = ticking;
  manager->SFX_Elements.FXAudioSource = managerObj->AddComponent<engine::AudioSource>();
  manager->SFX_Elements.LevelCompleteSFX = engine::SoundCatalog::Clip("fanfare");
  manager->SFX_Elements.LevelFailedSFX = engine::SoundCatalog::Clip("click");

  const LevelHud hud = BuildLevelHud(*manager, *player, gauge);
  int n = 0;
  // `n` counts from 1 for the object names, while the list counts from 0: "Level1" is Levels[0].
  for (const LevelPlan& plan : LevelPlan::All()) {
    ++n;
    GameObject* content = GameObject::Create("Level" + std::to_string(n), &managerObj->transform());
    // Switched off before the goal is added, so the goal does not run until this level's content
    // is activated.
    content->SetActive(false);
    auto* goal = content->AddComponent<LevelGoal>();
    goal->kind = plan.kind;
    goal->hurdlesOn = plan.hurdlesOn;
    goal->manager = manager;
    goal->hurdles = track.hurdles;
    goal->progressText = hud.progress;
    // The flags are children of the content object and so appear and disappear with their level.
    for (size_t i = 0; i < plan.flagsAt.size(); ++i)
      goal->flags.push_back(Flag(content, static_cast<int>(i), plan.flagsAt[i]));
    LevelData level;
    level.LevelObject = content;
    // Every level shares this one spawn point.
    level.SpawnPoint = spawn;
    level.Objective = plan.objectives;
    // Zero seconds means a level without a clock, and its LevelTime stays 0. A plan of 60 seconds
    // gets 60 plus the start delay.
    level.isTimeBased = plan.seconds > 0;
    // The clock also runs while the horse waits in its stall.
    level.LevelTime = plan.seconds > 0 ? plan.seconds + MyPlayerController::TrainingStartDelay : 0;
    level.Instruction = plan.instruction;
    manager->Levels.push_back(std::move(level));
  }
  // CurrentLevel counts from 1, so level 3 reads plan 2. A number out of range, or a HUD without a
  // title, leaves the title as it was built.
  const int current = GameManager::Instance().CurrentLevel;
  if (current >= 1 && current <= n && hud.title)
    hud.title->text =
        "Level " + std::to_string(current) + ": " + LevelPlan::All()[static_cast<size_t>(current - 1)].title;
  GameObject* ads = AdsObject();
  manager->ads = ads;
  manager->uad = ads;
}

}  // namespace

void BuildLevelScene() {
  CreateAdsObject();
  if (!LevelSelect::LevelWanted()) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    BuildLevelSelect(*canvas);
    return;
  }
  // LevelWanted() hands out a reference, so this clears the stored request: the next load shows
  // the selection again unless a level is chosen anew.
  LevelSelect::LevelWanted() = false;
  BuildLevelPlay();
}

}  // namespace game
