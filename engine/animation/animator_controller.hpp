#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class AnimatorParameterType { Bool, Int, Float, Trigger };

enum class AnimatorConditionMode {
  If,       // bool or trigger set
  IfNot,    // bool clear
  Greater,  // int or float above threshold
  Less,     // int or float below threshold
  Equals,   // int equal to threshold
  NotEqual  // int different from threshold
};

struct AnimatorCondition {
  std::string parameter;
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;
};

// A move from one state to another. From "" (any state) it is checked before the current state's
// own transitions. With hasExitTime it waits until the state's normalised time reaches exitTime
// (1 = the end of the state's length) in addition to its conditions.
struct AnimatorTransition {
  std::string from;  // "" = any state
  std::string to;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;
  bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimatorStateDef {
  std::string name;
  float length = 1;  // seconds at speed 1 (the clip's length)
  bool loop = true;
  float speed = 1;  // the state's own playback speed, times the animator's
};

struct AnimatorParameterDef {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  float defaultValue = 0;
};

// The state machine of an animator, given as data by the scene (one layer). The first state is the
// default one unless defaultState names another.
struct AnimatorController {
  std::string name;
  std::vector<AnimatorParameterDef> parameters;
  std::vector<AnimatorStateDef> states;
  std::vector<AnimatorTransition> transitions;
  std::string defaultState;

  const AnimatorStateDef* FindState(const std::string& stateName) const;
  const AnimatorParameterDef* FindParameter(const std::string& paramName) const;
};

using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

}  // namespace engine
