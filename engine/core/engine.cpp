#include "engine/core/engine.h"

#include <algorithm>
#include <cmath>

namespace sky {

void Time::setTimeScale(float scale) {
  timeScale_ = std::isfinite(scale) ? std::clamp(scale, 0.0f, kMaxTimeScale) : 0.0f;
}

Engine::Engine() = default;

Engine::~Engine() {
  sequences_.clear();
  world_.destroyAllButPersistent();
  store_.close();
}

void Engine::frame(double realSeconds) {
  if (std::isnan(realSeconds) || realSeconds < 0) realSeconds = 0;  // +inf clamps below
  const double real = std::min(realSeconds, Time::kMaxFrame);
  time_.realTime += real;
  time_.unscaledDelta = float(real);
  const double scaled = real * time_.timeScale();
  time_.frameDelta = float(scaled);
  time_.time += scaled;
  ++time_.frameCount;

  input_.update();
  for (auto& s : systems_) s->beginFrame(*this);

  accumulator_ += scaled;
  // A step is taken when the time has gathered, give or take rounding.
  while (accumulator_ + 1e-9 >= Time::kFixedStep) {
    accumulator_ -= Time::kFixedStep;
    physicsStep();
  }
  if (accumulator_ < 0) accumulator_ = 0;

  time_.deltaTime = time_.frameDelta;
  world_.runStarts();
  world_.runFrame();
  sequences_.resumeDue();
  world_.flushDestroyed();
  for (auto& s : systems_) s->endFrame(*this);
  store_.tick(time_.realTime);
  for (auto& s : systems_) s->draw(*this, interpolation());
  if (pendingScene_) applySceneLoad();
}

void Engine::physicsStep() {
  time_.inPhysicsStep = true;
  time_.deltaTime = float(Time::kFixedStep);
  ++time_.stepCount;
  world_.runStarts();
  world_.runPhysicsStep();
  for (auto& s : systems_) s->physicsStep(*this, float(Time::kFixedStep));
  world_.flushDestroyed();
  time_.inPhysicsStep = false;
}

void Engine::applySceneLoad() {
  const int index = *pendingScene_;
  pendingScene_.reset();
  try {
    loadSceneNow(index);
  } catch (const SceneError& e) {
    log_.error(e.what());
  }
}

void Engine::loadSceneNow(int buildIndex) {
  pendingScene_.reset();
  if (!scenes_.has(buildIndex))
    throw SceneError("there is no scene with build index " + std::to_string(buildIndex));
  for (auto& s : systems_) s->sceneUnloading(*this);
  world_.destroyAllButPersistent();
  accumulator_ = 0;
  for (auto& s : systems_) s->sceneReset(*this);
  activeScene_ = buildIndex;
  world_.beginBatch();
  scenes_.build(buildIndex, *this);
  const std::vector<std::string> errors = validateScene();
  world_.endBatch();
  for (auto& s : systems_) s->sceneLoaded(*this);
  store_.saveSoon();
  if (!errors.empty()) {
    std::string text = "scene " + std::to_string(buildIndex) + " (" + scenes_.name(buildIndex) + "):";
    for (auto& e : errors) text += "\n  " + e;
    throw SceneError(text);
  }
}

std::vector<std::string> Engine::validateScene() const {
  std::vector<std::string> errors;
  world_.forEach([&](GameObject& o) {
    for (auto& c : o.components()) c->validate(errors);
  });
  return errors;
}

ObjectRef Engine::instantiate(const Template& tpl, Vec3 position) {
  if (!tpl) {
    log_.error("a template that was never set was copied");
    return {};
  }
  ObjectRef made;
  batch([&] {
    GameObject& root = tpl.build(*this);
    root.transform().setPosition(position);
    root.transform().setRotation(Quat::identity());
    made = ObjectRef(root);
  });
  return made;
}

void Engine::batch(const std::function<void()>& build) {
  world_.beginBatch();
  build();
  world_.endBatch();
}

void Engine::destroy(ObjectRef object, double delay) {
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
