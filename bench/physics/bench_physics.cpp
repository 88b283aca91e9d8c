// One physics step of a world like the run scene, through the engine and with raw Box2D calls:
// a dynamic body bouncing on a one-way platform, 300 one-way platforms, 40 trigger areas moved by
// code every step that count their entries. The raw side does what the game needs of Box2D and no
// more: one-way contacts in its listener, its own overlap test for the moved areas (Box2D makes no
// contacts between static bodies). Prints "ratio engine/raw: X".
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>
#include <unistd.h>
#include "bench/common/median_collector.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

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

  static bool feetBelowTop(b2Contact* c) {
    const b2Body* platform = c->GetFixtureA()->GetBody();
    const b2Body* body = c->GetFixtureB()->GetBody();
    return body->GetPosition().y - 0.25f < platform->GetPosition().y + 0.1f - 0.05f;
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
    b2BodyDef def;
    def.type = type;
    def.position.Set(at.x, at.y);
    def.fixedRotation = true;
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape shape;
    shape.SetAsBox(hx, hy);
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = 1;
    fixture.friction = 0.4f;
    fixture.isSensor = sensor;
    body->CreateFixture(&fixture);
    return body;
  }

  RawWorld() {
    world.SetAllowSleeping(false);
    world.SetContactListener(&listener);
    listener.entries = &entries;
    for (int i = 0; i < kPlatforms; ++i) box(b2_staticBody, platformAt(i), 0.5f, 0.1f, false);
    player = box(b2_dynamicBody, {0, 2}, 0.25f, 0.25f, false);
    b2MassData mass;
    player->GetMassData(&mass);
    mass.I *= 1 / mass.mass;
    mass.mass = 1;
    player->SetMassData(&mass);
    for (int i = 0; i < kTriggers; ++i)
      triggers.push_back(box(b2_staticBody, triggerAt(i, 0), 0.3f, 0.3f, true));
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
  }
  benchmark::RegisterBenchmark("engine_step", [](benchmark::State& s) {
    EngineWorld w;
    for (auto _ : s) w.step();
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("raw_box2d_step", [](benchmark::State& s) {
    RawWorld w;
    for (auto _ : s) w.step();
  })->Unit(benchmark::kMicrosecond);
  sky::runAndPrintRatio(sky::MedianCollector::Clock::Cpu, "engine_step", "raw_box2d_step");
  benchmark::Shutdown();
  return 0;
}
