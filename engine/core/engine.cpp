/*
 * Drives the game one frame at a time and carries out scene changes. Real time is capped, scaled
 * and gathered in accumulator_, which is spent in fixed physics steps before the drawn frame's own
 * walk over the world. phase_ records what is running, so a scene load tried in mid-frame is put
 * off in pendingScene_ until drawing is done. Scene loads and template copies share one pattern:
 * build inside a batch, validate, and only then close the batch, which lets on load run.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/assert.h"

namespace sky {

const char* phaseName(Phase phase) {
  switch (phase) {
    case Phase::Idle:
      return "idle";
    case Phase::Input:
      return "input";
    case Phase::Starts:
      return "start";
    case Phase::PhysicsStep:
      return "physics step";
    case Phase::PhysicsEvents:
      return "physics events";
    case Phase::Frame:
      return "every frame";
    case Phase::Sequences:
      return "timed sequences";
    case Phase::Destroy:
      return "destruction";
    case Phase::Draw:
      return "drawing";
    case Phase::SceneLoad:
      return "scene load";
  }
  // Reached only by a value outside the enum; with no default case, compilers can warn when a new
  // phase is left out.
  return "?";
}

namespace {
// The store paces its disk writes on the machine's clock, not the loop's: a headless run's frames are
// fixed steps that pass a thousand times faster than real time, and a quarter second of them is no
// pause between two writes. In a window the two clocks agree.
double machineSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

void Time::setTimeScale(float scale) {
  // NaN and infinities give 0, which stops scaled time, since clamp would let a NaN through.
  timeScale_ = std::isfinite(scale) ? std::clamp(scale, 0.0f, kMaxTimeScale) : 0.0f;
}

Engine::Engine() = default;

Engine::~Engine() {
  phase_ = Phase::SceneLoad;  // on-removal handlers run below; they may not load a scene
  // Sequences go while the objects that started them still exist, and the store closes after the
  // on-removal handlers of this walk.
  sequences_.clear();
  world_.destroyAllButPersistent();
  store_.close();
}

void Engine::frame(double realSeconds) {
  SKY_ASSERT(!busy(), "frame() called from inside " + where());
  // The assertion handler may return, as in a release game, so a nested call must still be turned
  // away here.
  if (busy()) return;
  if (std::isnan(realSeconds) || realSeconds < 0) realSeconds = 0;  // +inf clamps below
  // The cap bounds how many physics steps one long stall can cause; time beyond it is dropped,
  // from realTime as well.
  const double real = std::min(realSeconds, Time::kMaxFrame);
  time_.realTime += real;
  time_.unscaledDelta = float(real);
  const double scaled = real * time_.timeScale();
  time_.frameDelta = float(scaled);
  time_.time += scaled;
  ++time_.frameCount;
  sequences_.beginFrame();

  phase_ = Phase::Input;
  input_.update();
  for (auto& s : systems_) s->beginFrame(*this);

  // At time scale 0 nothing is added, so no physics step runs, while the frame walk below still
  // does, with a delta of 0.
  accumulator_ += scaled;
  // A step is taken when the time has gathered, give or take rounding.
  while (accumulator_ + 1e-9 >= Time::kFixedStep) {
    accumulator_ -= Time::kFixedStep;
    physicsStep();
  }
  // The tolerance can let a step take up to a billionth of a second more than was gathered; that
  // tiny debt is forgotten.
  if (accumulator_ < 0) accumulator_ = 0;

  // Physics steps leave deltaTime at the step length, so it is set back before frame handlers read
  // it.
  time_.deltaTime = time_.frameDelta;
  phase_ = Phase::Starts;
  world_.runStarts();
  phase_ = Phase::Frame;
  world_.runFrame();
  phase_ = Phase::Sequences;
  sequences_.resumeDue();
  phase_ = Phase::Destroy;
  world_.flushDestroyed();
  for (auto& s : systems_) s->endFrame(*this);
  store_.tick(machineSeconds());
  phase_ = Phase::Draw;
  for (auto& s : systems_) s->draw(*this, interpolation());
  phase_ = Phase::Idle;
  // Comes after phase_ is Idle again, so objects are replaced between frames and not under a
  // running walk.
  if (pendingScene_) applySceneLoad();
}

void Engine::physicsStep() {
  time_.inPhysicsStep = true;
  time_.deltaTime = float(Time::kFixedStep);
  ++time_.stepCount;
  // Starts run before each step too, so an object made in an earlier step of this frame is started
  // before its first one.
  phase_ = Phase::Starts;
  world_.runStarts();
  phase_ = Phase::PhysicsStep;
  world_.runPhysicsStep();
  phase_ = Phase::PhysicsEvents;
  for (auto& s : systems_) s->physicsStep(*this, float(Time::kFixedStep));
  phase_ = Phase::Destroy;
  // Flushed per step, so the next step of the same frame no longer meets objects destroyed in this
  // one.
  world_.flushDestroyed();
  time_.inPhysicsStep = false;
}

std::string Engine::where() const {
  if (phase_ == Phase::Idle) return "a handler called between frames";
  return std::string("the ") + phaseName(phase_) + " phase";
}

void Engine::startSequence(ObjectRef starter, Sequence sequence) {
  World::HandlerScope scope(world_);
  sequences_.start(starter, std::move(sequence));
}

void Engine::applySceneLoad() {
  const int index = *pendingScene_;
  pendingScene_.reset();
  const SceneLoad load = loadSceneNow(index);
  // Whoever asked for the scene has long returned, so the log is where a failure shows.
  if (!load.ok()) log_.error(load.message());
}

SceneLoad Engine::loadSceneNow(int buildIndex) {
  SceneLoad load;
  load.scene = buildIndex;
  if (busy()) {
    SKY_ASSERT(false, "loadSceneNow() called from inside " + where() + "; handlers ask with loadScene()");
    pendingScene_ = buildIndex;  // a release build still loads it, at the end of the frame
    return load;
  }
  // A direct load replaces a waiting request, even when the index then proves unknown; in that
  // case the current scene stays.
  pendingScene_.reset();
  if (!scenes_.has(buildIndex)) {
    load.faults.push_back("there is no scene with build index " + std::to_string(buildIndex));
    return load;
  }
  load.name = scenes_.name(buildIndex);
  phase_ = Phase::SceneLoad;
  // Systems are told of the unloading while the old objects exist, reset once those are destroyed,
  // and told of the load after the batch closes.
  for (auto& s : systems_) s->sceneUnloading(*this);
  world_.destroyAllButPersistent();
  // Left-over time belongs to the old scene; kept, it would bring the new scene's first step
  // early.
  accumulator_ = 0;
  for (auto& s : systems_) s->sceneReset(*this);
  activeScene_ = buildIndex;
  world_.beginBatch();
  scenes_.build(buildIndex, *this);
  // Faults are reported but do not stop the load: the batch still closes and loaded is set.
  load.faults = validate(nullptr);
  world_.endBatch();
  for (auto& s : systems_) s->sceneLoaded(*this);
  store_.saveSoon();
  phase_ = Phase::Idle;
  load.loaded = true;
  return load;
}

std::vector<std::string> Engine::validate(GameObject* root) const {
  std::vector<std::string> errors;
  auto check = [&](GameObject& o) {
    for (auto& c : o.components()) c->validate(errors);
  };
  if (!root) {
    world_.forEach(check);
    return errors;
  }
  // An explicit stack replaces recursion; the last child is popped first, so for children A and B
  // the errors of B's subtree precede A's.
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    check(*o);
    for (GameObject* c : o->children()) stack.push_back(c);
  }
  return errors;
}

ObjectRef Engine::instantiate(const Template& tpl, Vec3 position) {
  if (!tpl) {
    log_.error("a template that was never set was copied");
    return {};
  }
  ObjectRef made;
  world_.beginBatch();
  GameObject& root = tpl.build(*this);
  // Placed before the batch closes, so on load handlers already see the final position.
  root.transform().setPosition(position);
  root.transform().setRotation(Quat::identity());
  made = ObjectRef(root);
  // Checked before on load, as a scene is: a button bound to no handler is an error, not silence.
  for (const std::string& e : validate(&root)) log_.error("template '" + tpl.name() + "': " + e);
  world_.endBatch();
  return made;
}

void Engine::batch(const std::function<void()>& build) {
  world_.beginBatch();
  build();
  world_.endBatch();
}

void Engine::destroy(ObjectRef object, double delay) {
  // A reference that yields no object is ignored.
  if (GameObject* o = object.get()) world_.destroy(*o, delay);
}

// ---- behaviour conveniences ----

const Time& Behaviour::time() const { return engine().time(); }
float Behaviour::deltaTime() const { return engine().time().deltaTime; }
ObjectRef Behaviour::instantiate(const Template& tpl, Vec3 position) const {
  return engine().instantiate(tpl, position);
}
void Behaviour::destroy(ObjectRef object, float delay) const { engine().destroy(object, delay); }
ObjectRef Behaviour::findWithTag(std::string_view tag) const { return engine().world().findWithTag(tag); }
ObjectRef Behaviour::find(std::string_view nameOrPath) const { return engine().world().find(nameOrPath); }
void Behaviour::startSequence(Sequence sequence) const {
  engine().startSequence(ObjectRef(&gameObject()), std::move(sequence));
}

}  // namespace sky
