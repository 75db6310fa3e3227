/*
 * Runs a world from construction, which makes it current on the thread, through its frames to Quit
 * and teardown. RunFrame passes control between the parts: queued work and input, fixed steps,
 * updates, routines and delayed calls, late updates, destruction, drawing. Each entry point that
 * runs game code opens a Scope, so hooks and static accessors reach this world even when another
 * was current.
 */
#include "engine/core/world.hpp"

#include <algorithm>
#include <cassert>

#include "engine/core/game_object.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/main_thread_queue.hpp"
#include "engine/platform/resources.hpp"
#include "engine/platform/settings_store.hpp"

namespace engine {

namespace {
thread_local World* current = nullptr;
}  // namespace

namespace detail {
double GameTimeNow() { return World::Current().frameTime().time(); }
double RealTimeNow() { return World::Current().clock().Now(); }
uint64_t FrameNow() { return World::Current().frameTime().frameCount(); }
}  // namespace detail

World::World(WorldOptions options)
    : log_(std::make_unique<Log>()),
      mainQueue_(std::make_unique<MainThreadQueue>()),
      clock_(MakeClock(options.simulatedClock)),
      routines_(*log_),
      invokes_(*log_),
      lifecycle_(*this),
      destroys_(*this),
      cloner_(*this),
      scenes_(*this) {
  log_->SetStderr(options.logToStderr);
  if (!options.logFile.empty() && !log_->OpenFile(options.logFile))
    log_->Warning("cannot open the log file " + options.logFile);
  previous_ = current;
  current = this;
  settings_ = std::make_unique<SettingsStore>(options.settingsFolder);
  resources_ =
      std::make_unique<Resources>(options.assetsFolder.empty() ? Resources::FindAssetsFolder() : options.assetsFolder);
  // Read last, so time spent on settings and assets does not count in the first frame's step.
  lastClock_ = clock_->Now();
}

World::~World() {
  {
    // Hooks run during teardown, such as Singleton::OnDestroy, look up World::Current(). The inner
    // block ends this scope before `current` is compared below.
    Scope scope(*this);
    // Quitting first makes Singleton::Instance return nullptr, so teardown does not create new
    // singletons.
    if (!hasQuit_) Quit();
    // Objects go before the systems they may use while being destroyed.
    for (auto& o : objects()) destroys_.Mark(*o);
    routines_.DestroyAll();
    for (auto& o : objects())
      if (!o->destroyed()) destroys_.DestroyNow(*o);
    lifecycle_.Clear();
    systems_.clear();
    // Quit has saved already; this keeps what was written while objects were being destroyed.
    settings_->Save();
  }
  if (current == this) current = previous_;
}

World& World::Current() {
  assert(current && "no engine::World is current on this thread: create one (or a World::Scope) first");
  return *current;
}

World* World::TryCurrent() { return current; }

World::Scope::Scope(World& w) : previous_(current) { current = &w; }
World::Scope::~Scope() { current = previous_; }

void World::SetClock(std::unique_ptr<Clock> clock) {
  clock_ = std::move(clock);
  // The two clocks need not agree: going from 120 s to 0 s would otherwise make the next step -120
  // s.
  lastClock_ = clock_->Now();
}

// ---------------------------------------------------------------------------------------------
// The frame. Everything that happens in a frame happens here, in this order.

void World::RunFrame() {
  Scope scope(*this);
  if (hasQuit_) return;
  clock_->BeginFrame(time_.targetFrameRate());
  double now = clock_->Now();
  time_.BeginFrame(now - lastClock_);
  lastClock_ = now;
  inFrame_ = true;

  mainQueue_->RunAll(*log_);
  // Systems are walked by index: a hook may make another one on first use (World::GetSystem).
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->EarlyUpdate();
  lifecycle_.RunStarts();
  time_.RunFixedSteps([this](float dt) {
    // Components go first, so what they set in FixedUpdate is seen by the systems in the same
    // step.
    lifecycle_.RunFixedUpdates();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->FixedStep(dt);
  });

  // Components that appeared during the fixed steps get their Start before their first Update.
  lifecycle_.RunStarts();
  lifecycle_.RunUpdates();
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->Update();

  routines_.Resume(false, RoutineNow());
  invokes_.Run(time_.time());

  lifecycle_.RunLateUpdates();
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->LateUpdate();

  routines_.Resume(true, RoutineNow());

  // Queued destruction waits until the hooks and routines of the frame have run, and comes before
  // Draw so that the renderer does not meet those objects.
  destroys_.Flush();
  scenes_.EndOfFrame();
  inFrame_ = false;
  CompactIfNeeded();

  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->Draw();
  // A quit requested in mid-frame takes effect here, after the whole frame has run.
  if (quitRequested_) Quit();
}

void World::RunFrames(int count) {
  for (int i = 0; i < count && !hasQuit_; ++i) RunFrame();
}

// The condition is tested before each frame and once after the last, so maxFrames 0 still tests it
// once without running a frame.
bool World::RunUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames && !hasQuit_; ++i) {
    {
      Scope scope(*this);
      if (done()) return true;
    }
    RunFrame();
  }
  Scope scope(*this);
  return done();
}

void World::RunFor(double seconds) {
  // The small allowance absorbs rounding in the summed steps, which could otherwise cost an extra
  // frame: 60 steps of 1/60 s may add up to just under 1. Needs a time scale above 0, since it
  // waits on game time.
  double end = time_.time() + seconds - 1e-9;
  while (time_.time() < end && !hasQuit_) RunFrame();
}

RoutineScheduler::Now World::RoutineNow() const { return {time_.time(), clock_->Now(), time_.frameCount()}; }

void World::NotifyComponentDestroyed(Component& c) {
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnComponentDestroyed(c);
}

void World::Compact() {
  // Calls and routines hold their owners: they go before the components do.
  invokes_.Compact();
  routines_.Compact();
  lifecycle_.Compact();
}

void World::CompactIfNeeded() {
  if (lifecycle_.needsCompact()) return Compact();
  // Nothing was destroyed: only the calls and routines that ended go, and the walk over every
  // object and component (thousands on a race track) is spared.
  if (invokes_.needsCompact()) invokes_.Compact();
  if (routines_.needsCompact()) routines_.Compact();
}

void World::Quit() {
  if (hasQuit_) return;
  // Set before the hooks run, so a nested Quit returns at once.
  hasQuit_ = true;
  lifecycle_.NotifyQuit();
  // Saved after the quit hooks, so settings they write are kept.
  settings_->Save();
}

}  // namespace engine
