#pragma once

namespace engine {
class Animator;
class GameObject;
struct Vector3;
}  // namespace engine

namespace game {

// What a horse's trigger does with a hurdle it runs into, shared by every follower.
struct HurdleContact {
  enum class Kind { None, Networked, Plain };

  // "dandag" is a hurdle with a speed penalty, "dando" one without; either is renamed "dandi" at
  // once, so that it acts only on its first contact. Anything else (a used hurdle included) is None.
  static Kind Take(engine::GameObject& other);
  // The horse clears a hurdle while its animator's first layer is in the "Jump" state.
  static bool Jumping(const engine::Animator* anim);
  // Makes the hurdle solid, lets it fall, pushes it along the horse's heading and tells it to go.
  static void Knock(engine::GameObject& hurdle, const engine::Vector3& forward);
};

}  // namespace game
