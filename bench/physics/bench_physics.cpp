// One physics step of a world like the run scene, through the engine and with raw Box2D calls:
// a dynamic body bouncing on a one-way platform, 300 one-way platforms, 40 trigger areas moved by
// code every step that count their entries. The raw side does what the game needs of Box2D and no
// more: one-way contacts in its listener, its own overlap test for the moved areas (Box2D makes no
// contacts between static bodies), its platforms on one static body. Prints "ratio engine/raw: X".
// Then what idle triggers cost: a step with 0 to 3000 of them against the same number of static
// colliders, one body bouncing beside them ("ratio idle triggers/static colliders at N: X"), the
// heap allocations of a warm step, and what forgetting one collider's pairs costs. The same world
// against raw Box2D with kinematic sensor bodies (what other engines make of moved areas), without
// the engine's floor (an empty frame), each idle object against raw Box2D's one body each, and
// walking enemies per enemy and step at 100, 400 and 1600 against raw velocity-driven bodies.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>
#include <unistd.h>
#include "bench/common/median_collector.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/physics/heap_count.h"
#include "bench/physics/walkers.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/physics/trigger_pairs.h"

namespace {

constexpr int kPlatforms = 300;
constexpr int kTriggers = 40;
constexpr float kStep = 0.02f;
constexpr float kBounce = 10;

// Platform 0 sits under the bouncing body; the others stand aside, up the level.
sky::Vec2 platformAt(int i) {
  if (i == 0) return {0, 0};
  const float side = i % 2 ? 1.0f : -1.0f;
  return {side * (0.9f + 1.2f * float((i * 37) % 10) / 10.0f), 0.5f * float(i)};
}
sky::Vec2 triggerAt(int i, int step) {
  const float t = float(step);
  return {2.0f * std::sin(0.05f * t + float(i)),
          0.5f + 3.7f * float(i) + 0.3f * std::cos(0.07f * t + float(i))};
}

// ---- through the engine ----

class Spring : public sky::Behaviour {
  SKY_COMPONENT(Spring)

 public:
  void onContact(const sky::Contact2D& c) override {
    if (c.relativeVelocity.y <= 0 && c.otherBody)
      c.otherBody->setVelocity({c.otherBody->velocity().x, kBounce});
  }
};

class Counter : public sky::Behaviour {
  SKY_COMPONENT(Counter)

 public:
  explicit Counter(long& count) : count_(count) {}
  void onTriggerEnter(sky::Collider2D&) override { ++count_; }

 private:
  long& count_;
};

struct EngineWorld {
  sky::Engine engine;
  std::vector<sky::GameObject*> triggers;
  sky::GameObject* player = nullptr;
  long entries = 0;
  int steps = 0;

  EngineWorld() {
    engine.log().setEcho(false);
    engine.addSystem(std::make_unique<sky::Physics2D>());
    for (int i = 0; i < kPlatforms; ++i) {
      sky::GameObject& p = engine.world().create("Platform");
      p.transform().setPosition({platformAt(i).x, platformAt(i).y, 0});
      p.add<sky::BoxCollider2D>(sky::Vec2{1, 0.2f}).setOneWay(true);
      if (i == 0) p.add<Spring>();
    }
    player = &engine.world().create("Player");
    player->transform().setPosition({0, 2, 0});
    player->add<sky::BoxCollider2D>(sky::Vec2{0.5f, 0.5f});
    player->add<sky::Rigidbody2D>();
    for (int i = 0; i < kTriggers; ++i) {
      sky::GameObject& t = engine.world().create("Area");
      t.transform().setPosition({triggerAt(i, 0).x, triggerAt(i, 0).y, 0});
      t.add<sky::BoxCollider2D>(sky::Vec2{0.6f, 0.6f}).setTrigger(true);
      t.add<Counter>(entries);
      triggers.push_back(&t);
    }
  }
  void step() {
    ++steps;
    for (int i = 0; i < kTriggers; ++i) {
      const sky::Vec2 p = triggerAt(i, steps);
      triggers[size_t(i)]->transform().setPosition({p.x, p.y, 0});
    }
    engine.frame(kStep);
  }
  float height() const { return player->transform().position().y; }
};

// ---- raw Box2D, doing what the game needs and no more ----

class RawListener : public b2ContactListener {
 public:
  struct State {
    bool passing = false;
    bool reported = false;
  };
  std::unordered_map<b2Contact*, State> solid;
  std::vector<b2Contact*> landed;  // contacts to bounce on, after the step
  long* entries = nullptr;

  // The platform's middle from its shape: the platforms may share one body.
  static bool feetBelowTop(b2Contact* c) {
    const b2Fixture* platform = c->GetFixtureA();
    const b2Body* body = c->GetFixtureB()->GetBody();
    const float middle = platform->GetBody()->GetPosition().y +
                         static_cast<const b2PolygonShape*>(platform->GetShape())->m_centroid.y;
    return body->GetPosition().y - 0.25f < middle + 0.1f - 0.05f;
  }
  static float verticalSpeed(b2Contact* c) {
    return c->GetFixtureB()->GetBody()->GetLinearVelocity().y -
           c->GetFixtureA()->GetBody()->GetLinearVelocity().y;
  }
  void BeginContact(b2Contact* c) override {
    if (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) {
      ++*entries;  // the areas count their entries
      return;
    }
    solid[c] = {verticalSpeed(c) > 0 || feetBelowTop(c), false};
  }
  void EndContact(b2Contact* c) override { solid.erase(c); }
  void PreSolve(b2Contact* c, const b2Manifold*) override {
    State& s = solid[c];
    if (s.passing) {
      if (feetBelowTop(c) || verticalSpeed(c) >= 0) return c->SetEnabled(false);
      s.passing = false;
    }
    if (s.reported) return;
    s.reported = true;
    if (verticalSpeed(c) <= 0) landed.push_back(c);
  }
};

struct RawWorld {
  b2World world{b2Vec2(0, -9.81f)};
  RawListener listener;
  b2Body* player = nullptr;
  std::vector<b2Body*> triggers;
  std::unordered_map<uint64_t, uint32_t> pairs;  // trigger/platform pairs overlapping, by last sweep
  std::vector<b2Fixture*> found;
  long entries = 0;
  int steps = 0;

  struct Query : b2QueryCallback {
    std::vector<b2Fixture*>* out = nullptr;
    bool ReportFixture(b2Fixture* f) override {
      out->push_back(f);
      return true;
    }
  };

  b2Body* box(b2BodyType type, sky::Vec2 at, float hx, float hy, bool sensor) {
    return sky::bench::rawBox(world, type, at, hx, hy, sensor, 1, 0.4f);
  }

  // Static sensor bodies are the best raw arrangement; kinematic ones are what other engines make
  // of areas moved by code.
  // With `sharedPlatforms` the platforms are fixtures of one static body: the best raw arrangement.
  explicit RawWorld(b2BodyType triggerType = b2_staticBody, bool sharedPlatforms = true) {
    world.SetAllowSleeping(false);
    world.SetContactListener(&listener);
    listener.entries = &entries;
    if (sharedPlatforms) {
      b2BodyDef def;
      b2Body* still = world.CreateBody(&def);
      for (int i = 0; i < kPlatforms; ++i) {
        b2PolygonShape shape;
        shape.SetAsBox(0.5f, 0.1f, {platformAt(i).x, platformAt(i).y}, 0);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.friction = 0.4f;
        still->CreateFixture(&fixture);
      }
    } else {
      for (int i = 0; i < kPlatforms; ++i) box(b2_staticBody, platformAt(i), 0.5f, 0.1f, false);
    }
    player = box(b2_dynamicBody, {0, 2}, 0.25f, 0.25f, false);
    b2MassData mass;
    player->GetMassData(&mass);
    mass.I *= 1 / mass.mass;
    mass.mass = 1;
    player->SetMassData(&mass);
    for (int i = 0; i < kTriggers; ++i)
      triggers.push_back(box(triggerType, triggerAt(i, 0), 0.3f, 0.3f, true));
  }

  void overlapTriggers() {
    Query query;
    query.out = &found;
    const uint32_t sweep = uint32_t(steps);
    for (b2Body* t : triggers) {
      b2Fixture* f = t->GetFixtureList();
      b2AABB bounds;
      f->GetShape()->ComputeAABB(&bounds, t->GetTransform(), 0);
      found.clear();
      world.QueryAABB(&query, bounds);
      for (b2Fixture* other : found) {
        if (other->GetBody() == t || other->GetBody()->GetType() == b2_dynamicBody) continue;
        if (!b2TestOverlap(bounds, other->GetAABB(0))) continue;  // the tree's boxes are fattened
        if (!b2TestOverlap(f->GetShape(), 0, other->GetShape(), 0, t->GetTransform(),
                           other->GetBody()->GetTransform()))
          continue;
        const uint64_t key =
            (uint64_t(reinterpret_cast<uintptr_t>(f)) << 20) ^ reinterpret_cast<uintptr_t>(other);
        auto [it, fresh] = pairs.try_emplace(key, sweep);
        it->second = sweep;
        if (fresh) ++entries;
      }
    }
    std::erase_if(pairs, [sweep](const auto& p) { return p.second != sweep; });
  }

  void step() {
    ++steps;
    for (int i = 0; i < kTriggers; ++i) {
      const sky::Vec2 p = triggerAt(i, steps);
      triggers[size_t(i)]->SetTransform({p.x, p.y}, 0);
    }
    world.Step(kStep, 8, 3);
    for (b2Contact* c : listener.landed) {
      (void)c;
      player->SetLinearVelocity({player->GetLinearVelocity().x, kBounce});
    }
    listener.landed.clear();
    overlapTriggers();
  }
  float height() const { return player->GetPosition().y; }
};

// ---- idle triggers against static colliders ----

const std::vector<int> kIdleCounts{0, 200, 1000, 3000};

// A body bouncing on a platform, and `count` boxes in a grid beside it that nothing touches:
// triggers (coins waiting) or plain static colliders.
struct IdleWorld {
  sky::Engine engine;
  sky::GameObject* player = nullptr;
  long entries = 0;

  IdleWorld(int count, bool triggers) {
    engine.log().setEcho(false);
    engine.addSystem(std::make_unique<sky::Physics2D>());
    sky::GameObject& platform = engine.world().create("Platform");
    platform.add<sky::BoxCollider2D>(sky::Vec2{1, 0.2f});
    platform.add<Spring>();
    player = &engine.world().create("Player");
    player->transform().setPosition({0, 2, 0});
    player->add<sky::BoxCollider2D>(sky::Vec2{0.5f, 0.5f});
    player->add<sky::Rigidbody2D>();
    for (int i = 0; i < count; ++i) {
      sky::GameObject& o = engine.world().create(triggers ? "Coin" : "Block");
      o.transform().setPosition({3 + 0.6f * float(i % 40), 0.6f * float(i / 40), 0});
      o.add<sky::BoxCollider2D>(sky::Vec2{0.4f, 0.4f}).setTrigger(triggers);
      o.add<Counter>(entries);  // both kinds carry a behaviour: only the physics differs
    }
    for (int i = 0; i < 10; ++i) step();  // past the first test of everything that came in
  }
  void step() { engine.frame(kStep); }
};

// The same with raw Box2D: a static body of its own for each box (what the engine did before its
// still colliders shared bodies).
struct RawIdleWorld {
  b2World world{b2Vec2(0, -9.81f)};
  b2Body* player = nullptr;

  b2Body* box(b2BodyType type, sky::Vec2 at, float hx, float hy, bool sensor) {
    return sky::bench::rawBox(world, type, at, hx, hy, sensor, 1);
  }
  explicit RawIdleWorld(int count) {
    world.SetAllowSleeping(false);
    box(b2_staticBody, {0, 0}, 0.5f, 0.1f, false);
    player = box(b2_dynamicBody, {0, 2}, 0.25f, 0.25f, false);
    for (int i = 0; i < count; ++i)
      box(b2_staticBody, {3 + 0.6f * float(i % 40), 0.6f * float(i / 40)}, 0.2f, 0.2f, false);
  }
  void step() {
    world.Step(kStep, 8, 3);
    for (b2ContactEdge* e = player->GetContactList(); e; e = e->next)
      if (e->contact->IsTouching() && player->GetLinearVelocity().y <= 0)
        player->SetLinearVelocity({player->GetLinearVelocity().x, kBounce});
  }
};

std::string idleName(bool triggers, int count) {
  return (triggers ? "idle_triggers/" : "static_colliders/") + std::to_string(count);
}

void registerIdle() {
  for (const int count : kIdleCounts)
    for (const bool triggers : {true, false})
      benchmark::RegisterBenchmark(idleName(triggers, count).c_str(), [count, triggers](benchmark::State& s) {
        IdleWorld w(count, triggers);
        for (auto _ : s) w.step();
      })->Unit(benchmark::kMicrosecond);
  for (const int count : {0, kIdleCounts.back()})
    benchmark::RegisterBenchmark(("raw_one_body_each/" + std::to_string(count)).c_str(),
                                 [count](benchmark::State& s) {
                                   RawIdleWorld w(count);
                                   for (auto _ : s) w.step();
                                 })
        ->Unit(benchmark::kMicrosecond);
}

// ---- walking enemies ----

const std::vector<int> kWalkerCounts{100, 400, 1600};

std::string walkersName(const char* kind, int count) {
  return std::string(kind) + "/" + std::to_string(count);
}

void registerWalkers() {
  for (const int count : kWalkerCounts) {
    for (const bool byVelocity : {true, false})
      benchmark::RegisterBenchmark(
          walkersName(byVelocity ? "walkers_by_velocity" : "walkers_moved_by_code", count).c_str(),
          [count, byVelocity](benchmark::State& s) {
            sky::bench::EngineWalkers w(count, byVelocity);
            for (auto _ : s) w.step();
          })
          ->Unit(benchmark::kMicrosecond)
          ->MinTime(0.2);
    benchmark::RegisterBenchmark(walkersName("raw_walkers", count).c_str(),
                                 [count](benchmark::State& s) {
                                   sky::bench::RawWalkers w(count);
                                   for (auto _ : s) w.step();
                                 })
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.2);
  }
}

template <class World>
double allocationsPerStep(World& w, int steps) {
  for (int i = 0; i < 100; ++i) w.step();  // warm: every scratch list at its size
  const long before = sky::heapAllocations();
  for (int i = 0; i < steps; ++i) w.step();
  return double(sky::heapAllocations() - before) / steps;
}

// One collider among many pairs goes (switched off), then comes back into its one pair.
void forgetOne(benchmark::State& s) {
  const int colliders = int(s.range(0));
  sky::TriggerPairs pairs;
  std::vector<uint32_t> slots;
  for (int i = 0; i < colliders; ++i) slots.push_back(pairs.open());
  for (int i = 0; i + 1 < colliders; i += 2) {  // each collider in one pair
    pairs.begin(slots[size_t(i)]);
    pairs.overlaps(slots[size_t(i)], slots[size_t(i + 1)]);
    pairs.end(slots[size_t(i)]);
  }
  size_t i = 0;
  for (auto _ : s) {
    const uint32_t a = slots[i], b = slots[i + 1];
    pairs.forget(a);
    pairs.begin(a);
    benchmark::DoNotOptimize(pairs.overlaps(a, b));
    pairs.end(a);
    i = (i + 2) % (slots.size() - 1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Medians of interleaved repetitions by default: one step is short and a busy machine is noisy.
  std::vector<char*> args{argv[0], const_cast<char*>("--benchmark_repetitions=5"),
                          const_cast<char*>("--benchmark_enable_random_interleaving=true")};
  args.insert(args.end(), argv + 1, argv + argc);
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  {
    // The two must be the same world: same bounce, same entries.
    EngineWorld viaEngine;
    RawWorld raw;
    float highestGap = 0;
    for (int i = 0; i < 500; ++i) {
      viaEngine.step();
      raw.step();
      highestGap = std::max(highestGap, std::fabs(viaEngine.height() - raw.height()));
    }
    std::printf("same world engine/raw: height gap %.6f m, entries %ld / %ld\n", highestGap,
                viaEngine.entries, raw.entries);
    RawWorld kinematic(b2_kinematicBody, false), bodyEach(b2_staticBody, false);
    for (int i = 0; i < 500; ++i) kinematic.step(), bodyEach.step();
    std::printf(
        "the same with kinematic sensors: height %.6f / %.6f m, entries %ld / %ld; a body each: %ld\n",
        viaEngine.height(), kinematic.height(), viaEngine.entries, kinematic.entries, bodyEach.entries);
  }
  {
    // The walkers too: the same turns, by velocity through the engine and raw.
    sky::bench::EngineWalkers viaEngine(100, true);
    sky::bench::RawWalkers raw(100);
    for (int i = 0; i < 500; ++i) viaEngine.step(), raw.step();
    std::printf("same walkers engine/raw: turns %ld / %ld\n", viaEngine.turns, raw.turns);
  }
  {
    EngineWorld run;
    IdleWorld idle(3000, true);
    std::printf("heap allocations per warm step: run-like world %.2f, 3000 idle triggers %.2f\n",
                allocationsPerStep(run, 1000), allocationsPerStep(idle, 1000));
  }
  benchmark::RegisterBenchmark("engine_step", [](benchmark::State& s) {
    EngineWorld w;
    for (auto _ : s) w.step();
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("raw_box2d_step", [](benchmark::State& s) {
    RawWorld w;
    for (auto _ : s) w.step();
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("raw_body_each_step", [](benchmark::State& s) {
    RawWorld w(b2_staticBody, false);
    for (auto _ : s) w.step();
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("raw_kinematic_step", [](benchmark::State& s) {
    RawWorld w(b2_kinematicBody, false);
    for (auto _ : s) w.step();
  })->Unit(benchmark::kMicrosecond);
  // The engine's floor: a frame of an engine with the physics service and nothing in it.
  benchmark::RegisterBenchmark("empty_engine_frame", [](benchmark::State& s) {
    sky::Engine engine;
    engine.log().setEcho(false);
    engine.addSystem(std::make_unique<sky::Physics2D>());
    for (auto _ : s) engine.frame(kStep);
  })->Unit(benchmark::kMicrosecond);
  registerIdle();
  registerWalkers();
  benchmark::RegisterBenchmark("forget_one_collider", forgetOne)->Arg(1000)->Arg(100000);
  sky::MedianCollector reporter(sky::MedianCollector::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* label, const std::string& a, const std::string& b) {
    const double x = reporter.time[a], y = reporter.time[b];
    if (x > 0 && y > 0) std::printf("ratio %s: %.3f\n", label, x / y);
    return x > 0 && y > 0 ? x / y : 0.0;
  };
  for (const int count : kIdleCounts)
    ratio(("idle triggers/static colliders at " + std::to_string(count)).c_str(), idleName(true, count),
          idleName(false, count));
  auto& t = reporter.time;
  sky::printFigure("physics.step", ratio("engine/raw", "engine_step", "raw_box2d_step"));
  const double floor = t["empty_engine_frame"];
  if (t["raw_box2d_step"] > 0) {
    const double r = (t["engine_step"] - floor) / t["raw_box2d_step"];
    std::printf("ratio engine/raw without the engine's floor (an empty frame, %.2f us): %.3f\n", floor, r);
    sky::printFigure("physics.step_no_floor", r);
  }
  sky::printFigure("physics.step_kinematic",
                   ratio("engine/raw kinematic sensors", "engine_step", "raw_kinematic_step"));
  ratio("engine/raw with a static body for each platform", "engine_step", "raw_body_each_step");
  // Per object: what the 3000 cost beyond the world without them.
  const int most = kIdleCounts.back();
  auto perObject = [&](const std::string& many, const std::string& none) {
    return (t[many] - t[none]) * 1e3 / most;
  };
  const double coin = perObject(idleName(true, most), idleName(true, 0));
  const double still = perObject(idleName(false, most), idleName(false, 0));
  const double raw = perObject("raw_one_body_each/" + std::to_string(most), "raw_one_body_each/0");
  std::printf("each idle object per step: coin %.2f ns, platform %.2f ns, raw Box2D one body each %.2f ns\n",
              coin, still, raw);
  if (raw > 0) {
    sky::printFigure("idle.coin_vs_raw", coin / raw);
    sky::printFigure("idle.platform_vs_raw", still / raw);
  }
  std::printf("%-8s %14s %14s %14s %10s %10s\n", "enemies", "by velocity", "moved by code", "raw Box2D",
              "velocity/raw", "moved/raw");
  double worst = 0;
  for (const int count : kWalkerCounts) {
    const double v = t[walkersName("walkers_by_velocity", count)] * 1e3 / count;
    const double m = t[walkersName("walkers_moved_by_code", count)] * 1e3 / count;
    const double r = t[walkersName("raw_walkers", count)] * 1e3 / count;
    if (r <= 0) continue;
    std::printf("%-8d %11.0f ns %11.0f ns %11.0f ns %10.2f %10.2f\n", count, v, m, r, v / r, m / r);
    // The game's walkers are moved by code (their walk is a move of the object each frame).
    sky::printFigure(("enemies.ratio_" + std::to_string(count)).c_str(), m / r);
    worst = std::max(worst, m / r);
  }
  sky::printFigure("enemies.worst_ratio", worst);
  benchmark::Shutdown();
  return 0;
}
