/*
 * Checks how scenes and templates are built and replaced. A scene is a build index, a name and a
 * builder function; loadSceneNow() runs the builder at once and returns a SceneLoad with any
 * faults, while loadScene() waits for the end of the frame. Counter and FakeButton stand for the
 * two ends of a binding resolved by object and handler name, and LoadProbe records what was in
 * place when on load ran.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace sky {
namespace {

struct Counter : Behaviour {
  SKY_COMPONENT(Counter)
  int presses = 0;
  float speed = 5;
  void describe(Describer& d) override {
    d.field("presses", presses);
    d.field("speed", speed);
    // The handler captures this, so it may be called only while the component exists. The name is
    // what a binding looks up, and it must match exactly.
    d.handler("Press", [this] { ++presses; });
  }
};

// A button-like component that binds a handler by (object, name).
struct FakeButton : Component {
  SKY_COMPONENT(FakeButton)
  HandlerBinding onClick;
  // An empty string from the binding means that it resolves; anything else is passed on as a
  // fault, with the button's path to locate it.
  void check(std::vector<std::string>& errors) const override {
    std::string e = onClick.check(gameObject().path());
    if (!e.empty()) errors.push_back(e);
  }
};

// Sees which objects exist when its on load runs.
struct LoadProbe : Behaviour {
  SKY_COMPONENT(LoadProbe)
  float valueAtLoad = -1;
  float value = 0;
  bool sawSibling = false;
  void onLoad() override {
    valueAtLoad = value;
    sawSibling = engine().world().find("later") != nullptr;
  }
};

TEST(Scenes, LoadReplacesEverythingButKeptObjects) {
  Engine engine;
  engine.scenes().add(0, "menu", [](Engine& e) { e.world().create("menuThing"); });
  engine.scenes().add(1, "run", [](Engine& e) { e.world().create("runThing"); });
  EXPECT_EQ(engine.loadSceneNow(0).message(), "");
  GameObject& kept = engine.world().create("instance");
  // Must be set before the load, which otherwise removes the object with the rest of the old
  // scene.
  kept.keepAcrossLoads();
  ObjectRef menuThing(engine.world().find("menuThing"));
  engine.loadScene(1);
  EXPECT_TRUE(menuThing) << "a requested load waits for the end of the frame";
  engine.frame(0.02);
  EXPECT_EQ(engine.activeScene(), 1);
  EXPECT_FALSE(menuThing);
  EXPECT_NE(engine.world().find("runThing"), nullptr);
  EXPECT_NE(engine.world().find("instance"), nullptr);
  // The kept object and the one the new scene built; menuThing is gone.
  EXPECT_EQ(engine.world().count(), 2u);
  const SceneLoad unknown = engine.loadSceneNow(9);
  EXPECT_FALSE(unknown.loaded);
  EXPECT_EQ(unknown.message(), "there is no scene with build index 9");
  EXPECT_EQ(engine.activeScene(), 1) << "an unknown scene leaves the shown one";
}

TEST(Scenes, OnLoadRunsAfterTheWholeSceneAndTemplateBuilderSetFields) {
  Engine engine;
  engine.log().setEcho(false);
  engine.scenes().add(0, "s", [](Engine& e) {
    // Created before "later" on purpose: its on load can find that object only if it is held back
    // until the builder has finished.
    e.world().create("first").add<LoadProbe>();
    e.world().create("later");
  });
  EXPECT_EQ(engine.loadSceneNow(0).message(), "");
  EXPECT_TRUE(engine.world().find("first")->get<LoadProbe>()->sawSibling);

  Template tpl("probe", [](Engine& e) -> GameObject& {
    GameObject& o = e.world().create("copy");
    // The value is assigned after add(), so an on load run inside add() would record 0 instead of
    // 7.
    o.add<LoadProbe>().value = 7;
    return o;
  });
  GameObject* copy = engine.instantiate(tpl, {1, 2, 0}).get();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->get<LoadProbe>()->valueAtLoad, 7);  // on load saw the builder's value
  EXPECT_EQ(copy->transform().position(), Vec3(1, 2, 0));
  // An unset template gives an empty handle and an error in the log, so callers have to check the
  // result before using it.
  EXPECT_EQ(engine.instantiate(Template(), {0, 0, 0}).get(), nullptr);
  ASSERT_FALSE(engine.log().pending().empty());
  EXPECT_EQ(engine.log().pending().back().level, LogLevel::Error) << "an unset template is a content fault";
}

TEST(Scenes, ButtonBindingsAreCheckedAtLoad) {
  struct Case {
    const char* handler;
    bool ok;
  };
  // The second name lacks its last letter, so the target object exists but has no such handler.
  for (const Case& c : {Case{"Press", true}, Case{"Pres", false}}) {
    Engine engine;
    engine.log().setEcho(false);
    // The lambda takes its own copy of this string, so the builder does not depend on the loop's
    // variables.
    const std::string name = c.handler;
    engine.scenes().add(0, "menu", [name](Engine& e) {
      GameObject& target = e.world().create("S_GameInstance");
      target.add<Counter>();
      GameObject& button = e.world().create("PlayButton");
      button.add<FakeButton>().onClick = {ObjectRef(target), name};
    });
    const SceneLoad load = engine.loadSceneNow(0);
    EXPECT_TRUE(load.loaded) << "a faulty scene is loaded all the same";
    ASSERT_NE(engine.world().find("PlayButton"), nullptr);
    if (c.ok) {
      EXPECT_EQ(load.message(), "");
      // Goes through the binding to Counter's handler, hence the one press counted on the other
      // object.
      EXPECT_TRUE(engine.world().find("PlayButton")->get<FakeButton>()->onClick.invoke());
      EXPECT_EQ(engine.world().find("S_GameInstance")->get<Counter>()->presses, 1);
    } else {
      ASSERT_EQ(load.faults.size(), 1u) << load.message();
      const std::string what = load.message();
      // rfind() with position 0 matches only at the very start, so this tests the prefix of the
      // message.
      EXPECT_EQ(what.rfind("scene 0 (menu):\n  ", 0), 0u) << what;
      EXPECT_NE(what.find("PlayButton"), std::string::npos) << what;
      EXPECT_NE(what.find("S_GameInstance"), std::string::npos) << what;
      EXPECT_NE(what.find("'Pres'"), std::string::npos) << what;
    }
  }
}

TEST(Scenes, TheStoreIsKeptAcrossLoads) {
  Engine engine;
  engine.scenes().add(0, "a", [](Engine& e) { e.store().setInt("Player Coins", 12); });
  // Builds nothing and leaves the store alone, so the 12 read below can only have survived from
  // scene 0.
  engine.scenes().add(1, "b", [](Engine&) {});
  EXPECT_EQ(engine.loadSceneNow(0).message(), "");
  EXPECT_EQ(engine.loadSceneNow(1).message(), "");
  EXPECT_EQ(engine.store().getInt("Player Coins"), 12);
}

}  // namespace
}  // namespace sky
