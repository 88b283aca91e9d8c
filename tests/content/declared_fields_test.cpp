#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/driver.h"
#include "engine/core/object_path.h"
#include "game/levelgen/proceudal_platforms.h"
#include "game/levelgen/random_clouds.h"
#include "game/showcase/demo.h"
#include "tests/common/json_reader.h"
#include "tests/common/quiet_app.h"
#include "tests/common/temp_dir.h"

namespace sky {
namespace {

// What the driver shows of each engine component, in order (its promise to tools). Declared fields
// are among them; the rest are written by hand: state behind calls (enabled, a clip playing, the
// animator's bools) and fields written through a setter.
const std::map<std::string, std::vector<std::string>> kEngineShows = {
    {"Camera", {"orthographicSize", "columnWidth", "fillSides"}},
    {"VirtualCamera", {"orthographicSize", "priority", "follow", "lockX", "lockedX", "onlyUp"}},
    {"SpriteRenderer", {"sprite", "color", "sortingOrder", "enabled", "visible"}},
    {"Image", {"sprite", "color"}},
    {"Text", {"text", "color"}},
    {"RectTransform", {"anchorMin", "anchorMax"}},
    {"Button", {"handler", "interactable"}},
    {"Slider", {"min", "max", "value"}},
    {"AudioSource", {"enabled", "playing", "paused", "volume", "plays", "clip", "loop", "playOnLoad"}},
    {"ParticleSystem", {"playing", "particles", "emissionRate", "burstCount"}},
    {"Animator", {"enabled", "state", "bools"}},
    {"BoxCollider2D", {"enabled", "trigger", "oneWay", "size", "offset"}},
    {"Rigidbody2D", {"bodyType", "velocity", "gravityScale", "fixedRotation"}},
    {"Canvas", {}},
    {"TestAdScreen", {"countdown", "progress", "closeButton"}},
};

// The field names a component lists, in order.
struct Names : Describer {
  std::vector<std::string> names;
  void field(const char* n, bool&) override { names.push_back(n); }
  void field(const char* n, int&) override { names.push_back(n); }
  void field(const char* n, float&) override { names.push_back(n); }
  void field(const char* n, std::string&) override { names.push_back(n); }
  void field(const char* n, Vec3&) override { names.push_back(n); }
  void value(const char* n, const FieldValue&) override { names.push_back(n); }
};

struct DeclaredFields : ::testing::Test {
  test::TempDir dir;
  std::unique_ptr<App> app;
  std::unique_ptr<Driver> driver;
  std::set<std::string> seen;  // classes met that list fields

  void SetUp() override {
    app = test::quietApp(dir.path(), 5);
    ASSERT_TRUE(app);
    driver = std::make_unique<Driver>(*app);
  }
  std::string run(const std::string& line) {
    bool quit = false;
    return driver->execute(line, quit);
  }

  // One copy of each template the spawner places (platforms, enemies, pickups, the coin), far above.
  void copySpawnerTemplates() {
    GameObject* spawner = app->engine->world().find("Spawner");
    ASSERT_NE(spawner, nullptr);
    const proceudal_platforms& s = *spawner->get<proceudal_platforms>();
    float y = 500;
    for (const Template* t :
         {&s.prefab, &s.prefab_1, &s.prefab_3, &s.prefab_4, &s.prefab_7, &s.fireplat, &s.enemy_0, &s.enemy_1,
          &s.enemy_2, &s.buff_0, &s.buff_1, &s.coin_, &s.invulnerable_})
      app->engine->instantiate(*t, {0, y += 10, 0});
    run("frame 2");
  }

  // Every behaviour of the scene describes exactly what it declares, every engine component what
  // it promises, and the driver shows it all.
  void checkEveryComponent(const std::string& scene) {
    std::vector<std::pair<GameObject*, std::string>> objects;
    PathNamer paths;
    app->engine->world().forEach([&](GameObject& o) { objects.emplace_back(&o, paths.path(o)); });
    ASSERT_GT(objects.size(), 5u) << scene;
    for (auto& [o, path] : objects) {
      const test::JsonValue shown = test::JsonValue::parse(run("get \"" + path + "\""));
      const auto& components = o->components();
      ASSERT_EQ(shown["components"].size(), components.size()) << path;
      for (size_t i = 0; i < components.size(); ++i) {
        Component& c = *components[i];
        const std::string where = scene + ", " + path + ", " + c.typeName();
        Names declared, described;
        c.describeFields(declared);
        c.describe(described);
        const auto engineShows = kEngineShows.find(c.typeName());
        if (engineShows == kEngineShows.end()) {
          EXPECT_EQ(described.names, declared.names) << where;
        } else {
          EXPECT_EQ(described.names, engineShows->second) << where;
          // Each declared field reaches it, in order, and nothing is listed twice.
          std::vector<std::string> declaredPart;
          for (const std::string& name : described.names)
            if (std::count(declared.names.begin(), declared.names.end(), name)) declaredPart.push_back(name);
          EXPECT_EQ(declaredPart, declared.names) << where;
          EXPECT_EQ(std::set<std::string>(described.names.begin(), described.names.end()).size(),
                    described.names.size())
              << where;
        }
        // A behaviour's fields sit in "fields"; a component's beside its "type".
        const test::JsonValue& entry = shown["components"][i];
        const test::JsonValue& fields = c.isBehaviour() ? entry["fields"] : entry;
        EXPECT_EQ(fields.size(), described.names.size() + (c.isBehaviour() ? 0 : 1)) << where;
        for (const std::string& name : described.names) EXPECT_TRUE(fields.has(name)) << where << "." << name;
        if (!described.names.empty()) seen.insert(c.typeName());
      }
    }
  }
};

TEST_F(DeclaredFields, EveryComponentOfEverySceneShowsTheDriverExactlyTheFieldsItDeclares) {
  run("set-int Tutorial 1");  // the menu stays on screen instead of sending a first player on
  for (int scene : {0, 1, 2, 3}) {
    ASSERT_EQ(run("load " + std::to_string(scene)), R"({"ok":true,"scene":)" + std::to_string(scene) + "}");
    run("frame 30");
    if (scene == 1) copySpawnerTemplates();
    checkEveryComponent("scene " + std::to_string(scene));
  }
  // The walk met the classes with the longest lists, so it cannot pass by meeting none.
  for (const char* type :
       {"Player", "proceudal_platforms", "S_M_Shop_Manager", "S_M_Skin_Manager", "S_M_Language", "Demo",
        "Coin_Behaviour", "AnimalEnemyScript", "Borrocopter", "BackgroundInit"})
    EXPECT_TRUE(seen.count(type)) << type << " was not met";
  // And every engine component that lists fields.
  for (const char* type :
       {"Camera", "VirtualCamera", "SpriteRenderer", "Image", "Text", "RectTransform", "Button", "Slider",
        "AudioSource", "ParticleSystem", "Animator", "BoxCollider2D", "Rigidbody2D"})
    EXPECT_TRUE(seen.count(type)) << type << " was not met";
}

// The test ad's screen is a behaviour of the engine, shown over the death panel.
TEST_F(DeclaredFields, TheInterstitialAfterADeathShowsTheDriverExactlyTheFieldsItDeclares) {
  run("set-float \"Player Score\" 500");  // no new best, so the run ends on the death panel
  run("set-int normal_ad 5");
  run("load 1");
  run("frame 40");
  run("set Player_Blue Player.deadth true");
  run("frame 120");
  ASSERT_TRUE(app->engine->world().find("TestAd")) << "no test ad after a death";
  checkEveryComponent("the interstitial");
  EXPECT_TRUE(seen.count("TestAdScreen"));
}

// What a scene must set on these, a fresh copy reports: each name once, in declaration order.
TEST(RequiredFields, AFreshSpawnerCloudMakerOrShowcaseDriverReportsEachReferenceItNeeds) {
  Engine e;
  e.log().setEcho(false);
  GameObject& o = e.world().create("Holder");
  struct Case {
    Component* component;
    std::vector<std::string> names;
  } cases[] = {
      {&o.add<proceudal_platforms>(),
       {"prefab", "prefab_1", "prefab_3", "prefab_4", "prefab_7", "fireplat", "enemy_0", "enemy_1", "enemy_2",
        "buff_0", "buff_1", "coin_", "invulnerable_"}},
      {&o.add<randomClouds>(), {"cloud_"}},
      {&o.add<Demo>(),
       {"audioSource", "player", "playerSpriteRenderer", "explosionSpriteRenderer", "coinSpriteRenderer",
        "powerUpSpriteRenderer", "gameOverSpriteRenderer", "gameOverGo", "laserPrefab",
        "laserSpawnPosition"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors, expected;
    c.component->validate(errors);
    for (const std::string& name : c.names)
      expected.push_back("Holder: " + std::string(c.component->typeName()) + "." + name + " is not set");
    errors.resize(std::min(errors.size(), expected.size()));  // the demo goes on about its empty lists
    EXPECT_EQ(errors, expected) << c.component->typeName();
  }
}

}  // namespace
}  // namespace sky
