/*
 * Builds horses with riders out of primitive shapes, both as templates for the race and as a horse
 * for show. For the race, one animator controller and one thrown rider body are made first and
 * shared by six inactive horses: two models for each of three kinds of rider. Each horse gets its
 * visible model, then effects, cameras and physics, then the race components, which are handed
 * pointers to those parts. The show horse goes through the same model builder but gets only the
 * animator, skin and gait.
 */
#include "game/scenes/race_horses.hpp"

#include <memory>
#include <string>

#include "engine/animation/animator.hpp"
#include "engine/animation/animator_controller.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/graphics/camera.hpp"
#include "engine/graphics/mesh_builder.hpp"
#include "engine/graphics/mesh_renderer.hpp"
#include "engine/graphics/particle_system.hpp"
#include "engine/graphics/primitives.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/menus/horse_skin_selection.hpp"
#include "game/race/animation_controller.hpp"
#include "game/race/horse_gait.hpp"
#include "game/race/jump_ai.hpp"
#include "game/race/posi_point_info.hpp"
#include "game/race/racing_speed_factor.hpp"
#include "game/race/ragdoll_force.hpp"
#include "game/race/way_point_ai.hpp"
#include "game/race/way_points.hpp"

namespace game {

namespace {

using engine::AnimatorConditionMode;
using engine::Color;
using engine::GameObject;
using engine::MeshBuilder;
using engine::Quaternion;
using engine::Vector3;

// The values index the tag table in Horse, so the order here and there must match.
enum class Rider { Own, Other, Computer };

// The three meshes are built together on the first call and kept until the program ends, so the
// returned references stay valid and every part reuses them. Any type other than sphere or capsule
// yields the box.
const engine::Mesh& Shape(engine::PrimitiveType t) {
  static const engine::Mesh box = engine::Primitives::Build(engine::PrimitiveType::Box);
  static const engine::Mesh sphere = engine::Primitives::Build(engine::PrimitiveType::Sphere);
  static const engine::Mesh capsule = engine::Primitives::Build(engine::PrimitiveType::Capsule);
  return t == engine::PrimitiveType::Sphere ? sphere : t == engine::PrimitiveType::Capsule ? capsule : box;
}
const engine::Mesh& Box() { return Shape(engine::PrimitiveType::Box); }
const engine::Mesh& Ball() { return Shape(engine::PrimitiveType::Sphere); }
const engine::Mesh& Pill() { return Shape(engine::PrimitiveType::Capsule); }

// Idle, gallop, jump, fall; "stop" and "idle" both end in the stand.
engine::AnimatorControllerPtr HorseAnimations() {
  auto c = std::make_shared<engine::AnimatorController>();
  c->name = "horse";
  for (const char* p : {"run", "jump", "idle", "stop", "die"})
    c->parameters.push_back({p, engine::AnimatorParameterType::Bool});
  c->states = {{"Idle", 1.2f, true}, {"Run", 0.45f, true}, {"Jump", 0.9f, false}, {"Die", 1.0f, false}};
  c->defaultState = "Idle";
  // Jump is entered only from Run, so a standing horse has to start running before `jump` has an
  // effect. Die is left once `die` is cleared, and `run` then chooses between Run and Idle. There
  // is no direct way from Idle to Jump.
  c->transitions = {
      {"", "Die", {{"die", AnimatorConditionMode::If}}},
      {"Die", "Run", {{"die", AnimatorConditionMode::IfNot}, {"run", AnimatorConditionMode::If}}},
      {"Die", "Idle", {{"die", AnimatorConditionMode::IfNot}, {"run", AnimatorConditionMode::IfNot}}},
      {"Idle", "Run", {{"run", AnimatorConditionMode::If}}},
      {"Run", "Jump", {{"jump", AnimatorConditionMode::If}}},
      {"Jump", "Run", {{"run", AnimatorConditionMode::If}}, true, 1},
      {"Jump", "Idle", {{"run", AnimatorConditionMode::IfNot}}, true, 1},
      {"Run", "Idle", {{"run", AnimatorConditionMode::IfNot}}},
  };
  return c;
}

// Gives the collected shapes an object and renderer of their own. The renderer is returned rather
// than the object because callers such as BuildModel keep it, so that the coat and silks can be
// dressed later.
engine::MeshRenderer* Part(const char* name, engine::Transform* parent, MeshBuilder& b, Color color = Color::white()) {
  auto* o = GameObject::Create(name, parent);
  return o->AddComponent<engine::MeshRenderer>(b.Build(), color);
}

// The parts of a horse model that its components animate and dress.
struct HorseModel {
  GameObject* model;
  engine::MeshRenderer* coat;
  GameObject* neck;
  GameObject* tail;
  std::array<engine::Ref<engine::GameObject>, 4> legs;
  GameObject* rider;
  engine::MeshRenderer* silks;
  // Null unless BuildModel was given a controller for the rider.
  engine::Animator* riderAnim;
};

// The rider's parts, named alike on the horse and on the thrown body so that the pose carries over.
engine::MeshRenderer* RiderParts(engine::Transform* rider) {
  MeshBuilder silks;
  silks.Add(Box(), {0, 0.3f, 0}, Quaternion::identity(), {0.36f, 0.5f, 0.26f});
  silks.Add(Pill(), {0.22f, 0.28f, 0.14f}, Quaternion::Euler(-60, 0, 0), {0.1f, 0.18f, 0.1f});
  silks.Add(Pill(), {-0.22f, 0.28f, 0.14f}, Quaternion::Euler(-60, 0, 0), {0.1f, 0.18f, 0.1f});
  silks.Add(Ball(), {0, 0.74f, 0.02f}, Quaternion::identity(), {0.25f, 0.16f, 0.27f});  // cap
  auto* jockey = Part("Silks", rider, silks);
  MeshBuilder face;
  face.Add(Ball(), {0, 0.66f, 0.03f}, Quaternion::identity(), {0.22f, 0.24f, 0.22f});
  Part("Face", rider, face, Color::FromBytes(236, 196, 160));
  MeshBuilder breeches;
  // Mirrors one leg to both sides: s = -1 puts the thigh at x = -0.2 and the boot at -0.24, s = 1
  // the same on the right.
  for (float s : {-1.0f, 1.0f}) {
    breeches.Add(Box(), {s * 0.2f, 0.02f, 0.12f}, Quaternion::Euler(-30, 0, 0), {0.13f, 0.13f, 0.36f});
    breeches.Add(Box(), {s * 0.24f, -0.18f, 0.22f}, Quaternion::Euler(20, 0, 0), {0.11f, 0.34f, 0.11f},
                 Color::FromBytes(40, 30, 26));
  }
  Part("Breeches", rider, breeches);
  return jockey;
}

// Makes the body that is thrown when a rider falls. It is deactivated before its components are
// added, so they do not wake and it does not start falling during setup. The collider is 0.8 tall
// around y = 0.35, covering -0.05 to 0.75; the boots hang below it.
GameObject* RiderBody() {
  auto* body = GameObject::Create("RiderBody");
  body->SetActive(false);
  RiderParts(&body->transform());
  body->AddComponent<engine::Rigidbody>();
  auto* box = body->AddComponent<engine::BoxCollider>();
  box->size = {0.4f, 0.8f, 0.3f};
  box->center = {0, 0.35f, 0};
  body->AddComponent<RagdollForce>();
  return body;
}

// Adds a camera that rides along with its parent. It is left inactive, so it shows nothing until
// something activates its object.
GameObject* Camera(const char* name, engine::Transform* parent, Vector3 at, Vector3 euler) {
  auto* o = GameObject::Create(name, parent);
  o->transform().SetLocalPosition(at);
  o->transform().SetLocalEulerAngles(euler);
  auto* cam = o->AddComponent<engine::Camera>();
  cam->depth = 2;
  cam->backgroundColor = Color::FromBytes(150, 196, 236);
  o->SetActive(false);
  return o;
}

// The horse and its rider, built from shapes under a child "Model" of `h`, `s` times the base size.
// The rider gets an animator of its own when `riderMoves` is given.
HorseModel BuildModel(GameObject* h, float s, const engine::AnimatorControllerPtr& riderMoves) {
  auto* model3d = GameObject::Create("Model", &h->transform());
  // Only the Model child is scaled. Whatever hangs directly from `h`, such as the collider,
  // cameras and dust, keeps its size and place whichever model is built.
  model3d->transform().SetLocalScale({s, s, s});
  engine::Transform* m = &model3d->transform();

  const Color dark = Color::FromBytes(70, 60, 56);
  MeshBuilder coat;
  // The capsule stands upright by default, so it is turned 90 degrees to lie along z. The horse
  // faces +z: the neck sits at 0.72 and the tail at -0.95.
  coat.Add(Pill(), {0, 1.25f, 0}, Quaternion::Euler(90, 0, 0), {0.62f, 0.85f, 0.66f});
  coat.Add(Ball(), {0, 1.3f, 0.55f}, Quaternion::identity(), {0.6f, 0.68f, 0.6f});
  coat.Add(Ball(), {0, 1.28f, -0.6f}, Quaternion::identity(), {0.62f, 0.64f, 0.6f});
  auto* coatRenderer = Part("Body", m, coat);
  // The neck and head turn together.
  auto* neck = GameObject::Create("Neck", m);
  // The object's origin is the base of the neck and the shapes below are placed relative to it, so
  // rotating Neck swings the whole head from there. The tail and legs are built the same way round
  // their roots.
  neck->transform().SetLocalPosition({0, 1.45f, 0.72f});
  MeshBuilder head;
  head.Add(Box(), {0, 0.3f, 0.22f}, Quaternion::Euler(-40, 0, 0), {0.28f, 0.8f, 0.36f});
  head.Add(Box(), {0, 0.74f, 0.5f}, Quaternion::Euler(30, 0, 0), {0.24f, 0.28f, 0.62f});
  head.Add(Box(), {0, 0.62f, 0.2f}, Quaternion::Euler(-40, 0, 0), {0.08f, 0.7f, 0.14f}, dark);  // mane
  for (float e : {-1.0f, 1.0f})
    head.Add(Box(), {e * 0.08f, 0.95f, 0.3f}, Quaternion::identity(), {0.05f, 0.14f, 0.05f});
  head.Add(Box(), {0, 0.58f, 0.78f}, Quaternion::Euler(30, 0, 0), {0.2f, 0.2f, 0.14f}, dark);  // muzzle
  auto* headRenderer = Part("Head", &neck->transform(), head);
  auto* tail = GameObject::Create("Tail", m);
  tail->transform().SetLocalPosition({0, 1.42f, -0.95f});
  MeshBuilder hair;
  hair.Add(Box(), {0, -0.3f, -0.08f}, Quaternion::identity(), {0.12f, 0.7f, 0.1f});
  Part("Hair", &tail->transform(), hair, Color::FromBytes(50, 40, 36));

  std::array<engine::Ref<engine::GameObject>, 4> legs;
  // Order is front left, front right, hind left, hind right, with negative x on the left. The
  // names and the `legs` array handed to HorseGait follow the same indices, so all three must
  // change together. A hoof centre ends up at 1.1 - 1.03 = 0.07 above the horse's origin at base
  // size.
  const Vector3 hips[4] = {{-0.18f, 1.1f, 0.6f}, {0.18f, 1.1f, 0.6f}, {-0.18f, 1.1f, -0.62f}, {0.18f, 1.1f, -0.62f}};
  const char* legNames[4] = {"LegFL", "LegFR", "LegHL", "LegHR"};
  for (int i = 0; i < 4; ++i) {
    auto* leg = GameObject::Create(legNames[i], m);
    leg->transform().SetLocalPosition(hips[i]);
    MeshBuilder b;
    b.Add(Box(), {0, -0.3f, 0}, Quaternion::identity(), {0.16f, 0.62f, 0.18f});
    b.Add(Box(), {0, -0.78f, 0.01f}, Quaternion::identity(), {0.1f, 0.4f, 0.11f});
    b.Add(Box(), {0, -1.03f, 0.02f}, Quaternion::identity(), {0.13f, 0.1f, 0.15f}, dark);
    Part("Leg", &leg->transform(), b);
    legs[static_cast<size_t>(i)] = leg;
  }
  MeshBuilder cloth;
  cloth.Add(Box(), {0, 1.56f, 0.05f}, Quaternion::identity(), {0.7f, 0.05f, 0.6f});
  Part("SaddleCloth", m, cloth, Color::FromBytes(245, 245, 245));

  auto* rider = GameObject::Create("Rider", m);
  rider->transform().SetLocalPosition({0, 1.62f, 0.05f});
  auto* silks = RiderParts(&rider->transform());
  engine::Animator* riderAnim = riderMoves ? rider->AddComponent<engine::Animator>(riderMoves) : nullptr;

  (void)headRenderer;  // the head, neck and legs are dressed with the body
  // Filled by position, so this must follow the field order of HorseModel. Several neighbours
  // share a type: swapping neck and tail would still compile.
  return {model3d, coatRenderer, neck, tail, legs, rider, silks, riderAnim};
}

// Assembles one race template, named after kind and model, for example "HorseOwn0" or "HorseAi1".
// `orbit`, `body` and `moves` are shared with the other templates; the rest is created for this
// horse.
GameObject* Horse(Rider kind, int model, GameObject* orbit, GameObject* body,
                  const engine::AnimatorControllerPtr& moves) {
  const char* tags[] = {"myPlayer", "OtherHorse", "Untagged"};
  auto* h = GameObject::Create(std::string("Horse") +
                               (kind == Rider::Own     ? "Own"
                                : kind == Rider::Other ? "Other"
                                                       : "Ai") +
                               std::to_string(model));
  // Switched off before any component is added, so that none of them wakes on a half-wired horse.
  // It is still inactive when returned, and whoever uses it has to activate it.
  h->SetActive(false);
  h->SetTag(tags[static_cast<int>(kind)]);
  const float s = model == 1 ? 1.08f : 1.0f;  // the finer breeds stand a little taller

  GameObject::Create("CamTarget", &h->transform())->transform().SetLocalPosition({0, 1.6f, 0});
  // Only model 1 gets a separate rider animator. For model 0 `riderAnim` is null, and that null is
  // passed on to both AnimationController and HorseGait below.
  HorseModel parts = BuildModel(h, s, model == 1 ? moves : nullptr);
  GameObject* model3d = parts.model;
  engine::MeshRenderer* coatRenderer = parts.coat;
  GameObject* neck = parts.neck;
  GameObject* tail = parts.tail;
  GameObject* rider = parts.rider;
  engine::MeshRenderer* silks = parts.silks;
  engine::Animator* riderAnim = parts.riderAnim;
  const std::array<engine::Ref<engine::GameObject>, 4>& legs = parts.legs;

  auto* dust = GameObject::Create("Dust", &h->transform());
  dust->transform().SetLocalPosition({0, 0.1f, -0.6f});
  auto* ps = dust->AddComponent<engine::ParticleSystem>();
  ps->startColor = Color::FromBytes(196, 160, 120, 170);
  ps->startSize = 0.35f;
  ps->startSpeed = 1.2f;
  ps->startLifetime = 0.8f;
  ps->emissionRate = 24;
  dust->SetActive(false);
  auto* nitro = GameObject::Create("Nitro", &h->transform());
  {
    MeshBuilder glow;
    // Four shrinking balls form a tail behind the horse: sizes 0.5, 0.4, 0.3 and 0.2 at z = -1.2,
    // -1.7, -2.2 and -2.7.
    for (int i = 0; i < 4; ++i)
      glow.Add(Ball(), {0, 1.2f, -1.2f - 0.5f * static_cast<float>(i)}, Quaternion::identity(),
               Vector3::one() * (0.5f - 0.1f * static_cast<float>(i)), Color::FromBytes(120, 200, 255, 160));
    auto* r = Part("Glow", &nitro->transform(), glow);
    // Unlit, so the glow keeps its brightness whatever the scene's lighting.
    r->material.lit = false;
  }
  nitro->SetActive(false);
  auto* front = Camera("FrontCam", &h->transform(), {0.8f, 2.2f, 5.5f}, {12, 190, 0});
  // From 7 behind and 3.2 up, a 14 degree downward pitch drops about 1.75 on the way, so the view
  // passes over the horse's origin at a height of roughly 1.45.
  auto* back = Camera("BackCam", &h->transform(), {0, 3.2f, -7}, {14, 0, 0});

  // Kinematic, so scripts move the horse and not forces or gravity. With the trigger collider
  // below, contacts are reported but horses do not push each other aside. The box is 2.2 tall
  // around y = 1.1, so it starts at the horse's origin.
  h->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
  auto* box = h->AddComponent<engine::BoxCollider>();
  box->isTrigger = true;
  box->size = {0.8f, 2.2f, 2.2f};
  box->center = {0, 1.1f, 0};
  auto* animator = h->AddComponent<engine::Animator>(moves);
  auto* sound = h->AddComponent<engine::AudioSource>();
  sound->loop = true;
  sound->clip.name = "gallop";
  // Own horses follow WayPoints, the other two kinds WayPointAi, and only computer horses add
  // JumpAi. RacingSpeedFactor is the reverse: own and other riders have it, computer horses do
  // not, so code that looks it up must expect it to be absent.
  if (kind == Rider::Own) {
    h->AddComponent<WayPoints>();
  } else {
    h->AddComponent<WayPointAi>();
    if (kind == Rider::Computer) h->AddComponent<JumpAi>();
  }
  if (kind != Rider::Computer) h->AddComponent<RacingSpeedFactor>();
  auto* look = h->AddComponent<AnimationController>();
  look->anim = animator;
  look->anim1 = riderAnim;
  look->nitro = nitro;
  look->matti = dust;
  look->RiderObj = rider;
  // The body and the orbit camera are the same objects for all six templates, unlike the two
  // cameras and effects made above for this horse alone.
  look->deadbody = body;
  look->RotateCam = orbit;
  look->BackCam = back;
  look->FrontCam = front;
  look->ass = sound;
  h->AddComponent<PosiPointInfo>();
  auto* skin = h->AddComponent<HorseSkinSelection>();
  skin->horsemesh = coatRenderer;
  skin->jokeymesh = silks;
  auto* gait = h->AddComponent<HorseGait>();
  gait->anim = animator;
  gait->riderAnim = riderAnim;
  gait->model = model3d;
  gait->legs = legs;
  gait->neck = neck;
  gait->tail = tail;
  gait->rider = rider;
  gait->coat = coatRenderer;
  // The template's own look is the first type's.
  skin->AssignSkin(0);
  gait->AssignSkin(0);
  return h;
}

}  // namespace

// Builds a horse for display and leaves it active, unlike the race templates. It has no tag,
// collider, sound, cameras or race components, its rider has no animator, and it keeps the base
// size for every type. Each call makes its own animator controller.
GameObject* BuildShowHorse(const std::string& name, engine::Transform* parent, int32_t type) {
  auto* h = GameObject::Create(name, parent);
  HorseModel parts = BuildModel(h, 1.0f, nullptr);
  auto* animator = h->AddComponent<engine::Animator>(HorseAnimations());
  auto* skin = h->AddComponent<HorseSkinSelection>();
  skin->horsemesh = parts.coat;
  skin->jokeymesh = parts.silks;
  auto* gait = h->AddComponent<HorseGait>();
  gait->anim = animator;
  gait->model = parts.model;
  gait->legs = parts.legs;
  gait->neck = parts.neck;
  gait->tail = parts.tail;
  gait->rider = parts.rider;
  gait->coat = parts.coat;
  // Both calls come after the renderers and body parts are assigned, since those fields are what
  // the look is applied to. `type` is passed on unchecked.
  skin->AssignSkin(type);
  gait->AssignSkin(type);
  return h;
}

// Creates the shared controller and rider body once, then fills index 0 and 1 of each array with
// the two models. `orbitCamera` is only stored in the templates, and the thrown body is reachable
// only through them, as it is not part of the result.
RaceHorseTemplates BuildRaceHorseTemplates(GameObject* orbitCamera) {
  const auto moves = HorseAnimations();
  GameObject* body = RiderBody();
  RaceHorseTemplates t;
  for (int model = 0; model < 2; ++model) {
    t.own[static_cast<size_t>(model)] = Horse(Rider::Own, model, orbitCamera, body, moves);
    t.other[static_cast<size_t>(model)] = Horse(Rider::Other, model, orbitCamera, body, moves);
    t.ai[static_cast<size_t>(model)] = Horse(Rider::Computer, model, orbitCamera, body, moves);
  }
  return t;
}

}  // namespace game
