#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/assert.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"

// Every handler (on load, start, frame, step, trigger, contact, removal, button) changes the scene
// in every way a behaviour may (create, add a component, activate, deactivate, destroy, load a
// scene) while the platform walks it. Run under the sanitizers, a dangling walk shows as a report.

namespace sky {
namespace {

enum class When { Load, Start, Frame, Step, Trigger, Contact, Removal, Button };
enum class Change { Create, AddComponent, Activate, Deactivate, Destroy, LoadScene };

const char* name(When w) {
  static const char* names[] = {"load", "start", "frame", "step", "trigger", "contact", "removal", "button"};
  return names[int(w)];
}
const char* name(Change c) {
  static const char* names[] = {"create", "add component", "activate", "deactivate", "destroy", "load scene"};
  return names[int(c)];
}

// Every handler a behaviour can get, in order, per object name.
using Journal = std::map<std::string, std::vector<std::string>>;

struct Witness : Behaviour {
  SKY_COMPONENT(Witness)
  Journal* journal = nullptr;
  void note(const char* what) {
    if (journal) (*journal)[gameObject().name()].push_back(what);
  }
  void onLoad() override { note("load"); }
  void onStart() override { note("start"); }
  void onFrame() override { note("frame"); }
  void onPhysicsStep() override { note("step"); }
  void onTriggerEnter(Collider2D&) override { note("trigger"); }
  void onContact(const Contact2D&) override { note("contact"); }
  void onRemoval() override { note("removal"); }
};

struct Scene;

// Makes its change once, in the handler it was told to.
struct Actor : Behaviour {
  SKY_COMPONENT(Actor)
  When when = When::Frame;
  std::function<void(Actor&)> change;
  bool done = false;
  void act(When w) {
    if (w != when || done) return;
    done = true;
    change(*this);
  }
  void describe(Describer& d) override {
    d.handler("Act", [this] { act(When::Button); });
  }
  void onLoad() override { act(When::Load); }
  void onStart() override { act(When::Start); }
  void onFrame() override { act(When::Frame); }
  void onPhysicsStep() override { act(When::Step); }
  void onTriggerEnter(Collider2D&) override { act(When::Trigger); }
  void onContact(const Contact2D&) override { act(When::Contact); }
  void onRemoval() override { act(When::Removal); }
};

int assertions = 0;
void countAssertion(const char*, const std::string&) { ++assertions; }

// Scene 0: an inactive "parent" holding the actor (a falling box that passes a trigger and lands
// on the ground) and two witnesses; a sleeping object; a victim. Scene 1 is smaller.
struct Fixture {
  Journal journal;
  Engine engine;
  Physics2D& physics = engine.addSystem(std::make_unique<Physics2D>());
  Template litter{"litter", [this](Engine& e) -> GameObject& {
                    GameObject& root = e.world().create("litter");
                    root.add<Witness>().journal = &journal;
                    e.world().create("litter child", &root).add<Witness>().journal = &journal;
                    return root;
                  }};

  GameObject& witness(const char* n, GameObject* parent = nullptr) {
    GameObject& o = engine.world().create(n, parent);
    o.add<Witness>().journal = &journal;
    return o;
  }

  Fixture(When when, Change change) {
    engine.log().setEcho(false);
    engine.scenes().add(0, "big", [this, when, change](Engine& e) {
      World& w = e.world();
      GameObject& parent = witness("parent");
      parent.setActive(false);
      GameObject& actor = w.create("actor", &parent);
      actor.transform().setPosition({0, 2, 0});
      actor.add<BoxCollider2D>(Vec2{0.5f, 0.5f});
      actor.add<Rigidbody2D>(BodyType::Dynamic);
      actor.add<Witness>().journal = &journal;
      Actor& a = actor.add<Actor>();
      a.when = when;
      a.change = [this, change](Actor& self) { apply(self, change); };
      witness("sibling", &parent);
      witness("grandchild", &witness("sibling 2", &parent));
      GameObject& zone = witness("zone");
      zone.transform().setPosition({0, 0.5f, 0});
      zone.add<BoxCollider2D>(Vec2{3, 0.5f}).setTrigger(true);
      GameObject& ground = witness("ground");
      ground.transform().setPosition({0, -1, 0});
      ground.add<BoxCollider2D>(Vec2{6, 0.5f});
      GameObject& sleeper = witness("sleeper");
      witness("sleeper child", &sleeper);
      sleeper.setActive(false);
      witness("victim");
    });
    engine.scenes().add(1, "small", [this](Engine&) { witness("other scene"); });
  }

  GameObject* get(const char* n) { return engine.world().find(n, true); }

  void apply(Actor& self, Change change) {
    GameObject& me = self.gameObject();
    switch (change) {
      case Change::Create:
        // Siblings under the parent being walked, a template copy, a child of its own.
        engine.world().create("made sibling", me.parent());
        engine.instantiate(litter, {0, 5, 0});
        witness("made child", &me);
        break;
      case Change::AddComponent:
        me.add<Witness>().journal = &journal;
        me.add<BoxCollider2D>(Vec2{0.2f, 0.2f}).setTrigger(true);
        break;
      case Change::Activate:
        get("sleeper")->setActive(true);
        break;
      case Change::Deactivate:
        if (me.parent()) me.parent()->setActive(false);
        break;
      case Change::Destroy:
        engine.destroy(ObjectRef(get("victim")));
        if (me.parent()) engine.destroy(ObjectRef(me.parent()));
        break;
      case Change::LoadScene:
        EXPECT_FALSE(
            engine.loadSceneNow(1).loaded);  // the wrong call on purpose: it must turn into a request
        break;
    }
  }
};

// No behaviour gets a handler before its start, but its load; none after its removal.
void expectOrder(const Journal& journal, const std::string& label) {
  for (const auto& [object, calls] : journal) {
    bool started = false, removed = false;
    for (const std::string& c : calls) {
      EXPECT_FALSE(removed) << label << ": " << object << " got " << c << " after its removal";
      if (c == "start") started = true;
      if (c == "removal") removed = true;
      if (c != "load" && c != "start" && c != "removal") {
        EXPECT_TRUE(started) << label << ": " << object << " got " << c << " before its start";
      }
    }
  }
}

TEST(SceneChanges, EveryHandlerMayChangeTheSceneInEveryWay) {
  const When whens[] = {When::Load,    When::Start,   When::Frame,   When::Step,
                        When::Trigger, When::Contact, When::Removal, When::Button};
  const Change changes[] = {Change::Create,     Change::AddComponent, Change::Activate,
                            Change::Deactivate, Change::Destroy,      Change::LoadScene};
  const AssertHandler previous = setAssertHandler(countAssertion);
  for (When when : whens)
    for (Change change : changes) {
      const std::string label = std::string("in ") + name(when) + ", " + name(change);
      assertions = 0;
      Fixture f(when, change);
      EXPECT_EQ(f.engine.loadSceneNow(0).message(), "");
      GameObject* parent = f.get("parent");
      ASSERT_TRUE(parent) << label;
      ObjectRef actor(f.get("actor"));
      parent->setActive(true);  // the actor's load runs in this activation walk
      for (int i = 0; i < 90; ++i) {
        if (i == 30 && when == When::Button) HandlerBinding{actor, "Act"}.invoke();
        if (i == 60 && when == When::Removal && actor) f.engine.destroy(actor);
        f.engine.frame(1.0 / 60);
      }
      auto* done = actor ? actor->get<Actor>() : nullptr;
      const bool acted = f.engine.activeScene() == 1 || !done || done->done;
      EXPECT_TRUE(acted) << label << ": the handler never ran";
      expectOrder(f.journal, label);
      if (change == Change::AddComponent) {
        // The actor fell through the zone onto the ground, whatever it added on the way.
        const auto& seen = f.journal["actor"];
        EXPECT_NE(std::find(seen.begin(), seen.end(), "trigger"), seen.end()) << label;
        EXPECT_NE(std::find(seen.begin(), seen.end(), "contact"), seen.end()) << label;
      }
      switch (change) {
        case Change::LoadScene:
          EXPECT_EQ(f.engine.activeScene(), 1) << label;
          EXPECT_EQ(assertions, 1) << label;
          EXPECT_TRUE(f.get("other scene")) << label;
          break;
        case Change::Create:
          EXPECT_TRUE(f.get("litter")) << label;
          EXPECT_FALSE(f.journal["litter child"].empty()) << label;
          break;
        case Change::Activate:
          EXPECT_TRUE(f.get("sleeper")->activeInHierarchy()) << label;
          EXPECT_FALSE(f.journal["sleeper child"].empty()) << label;
          break;
        case Change::Destroy:
          EXPECT_FALSE(f.get("victim")) << label;
          break;
        case Change::Deactivate:
          if (when != When::Removal) {
            EXPECT_FALSE(f.get("sibling")->activeInHierarchy()) << label;
          }
          break;
        case Change::AddComponent:
          break;
      }
      if (change != Change::LoadScene) {
        EXPECT_EQ(assertions, 0) << label;
      }
      EXPECT_EQ(f.engine.loadSceneNow(1).message(),
                "");  // tears the changed scene down, removal handlers and all
    }
  setAssertHandler(previous);
}

}  // namespace
}  // namespace sky
