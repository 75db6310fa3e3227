/*
 * Lets tests see which hooks a component received and in what order, as entries of the form
 * "label.Hook". The journal belongs to the caller and must outlive the component, because
 * OnDestroy writes to it too.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"

namespace test {

// A component that writes every hook it hears into a shared journal.
class Recorder : public engine::Component {
 public:
  explicit Recorder(std::vector<std::string>* journal, std::string label = "r")
      : journal_(journal), label_(std::move(label)) {}
  Recorder(const Recorder&) = default;

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void OnDestroy() override { Note("OnDestroy"); }

  // Compares whole entries, so "Update" does not count "LateUpdate". Clones share journal and
  // label, and their entries are counted together.
  int Count(const std::string& hook) const {
    int n = 0;
    for (auto& j : *journal_) n += j == label_ + "." + hook;
    return n;
  }

 private:
  void Note(const char* hook) { journal_->push_back(label_ + "." + hook); }
  std::vector<std::string>* journal_;
  std::string label_;
};

}  // namespace test
