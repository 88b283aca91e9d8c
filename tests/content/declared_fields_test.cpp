#include <gtest/gtest.h>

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

// The engine's own behaviours describe their state (a clip playing, the animator's bools) by hand.
const std::set<std::string> kEngineBehaviours = {"Animator", "ParticleSystem"};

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
  std::set<std::string> seen;  // behaviour classes met that declare fields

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

  // Every behaviour of the scene describes exactly what it declares, and the driver shows it all.
  void checkEveryBehaviour(int scene) {
    std::vector<std::pair<GameObject*, std::string>> objects;
    PathNamer paths;
    app->engine->world().forEach([&](GameObject& o) { objects.emplace_back(&o, paths.path(o)); });
    ASSERT_GT(objects.size(), 5u) << "scene " << scene;
    for (auto& [o, path] : objects) {
      const test::JsonValue shown = test::JsonValue::parse(run("get \"" + path + "\""));
      const auto& components = o->components();
      ASSERT_EQ(shown["components"].size(), components.size()) << path;
      for (size_t i = 0; i < components.size(); ++i) {
        Component& c = *components[i];
        if (!c.isBehaviour() || kEngineBehaviours.count(c.typeName())) continue;
        const std::string where = "scene " + std::to_string(scene) + ", " + path + ", " + c.typeName();
        Names declared, described;
        c.describeFields(declared);
        c.describe(described);
        EXPECT_EQ(described.names, declared.names) << where;
        const test::JsonValue& fields = shown["components"][i]["fields"];
        EXPECT_EQ(fields.size(), declared.names.size()) << where;
        for (const std::string& name : declared.names) EXPECT_TRUE(fields.has(name)) << where << "." << name;
        if (!declared.names.empty()) seen.insert(c.typeName());
      }
    }
  }
};

TEST_F(DeclaredFields, EveryBehaviourOfEverySceneShowsTheDriverExactlyTheFieldsItDeclares) {
  run("set-int Tutorial 1");  // the menu stays on screen instead of sending a first player on
  for (int scene : {0, 1, 2, 3}) {
    ASSERT_EQ(run("load " + std::to_string(scene)), R"({"ok":true,"scene":)" + std::to_string(scene) + "}");
    run("frame 30");
    if (scene == 1) copySpawnerTemplates();
    checkEveryBehaviour(scene);
  }
  // The walk met the classes with the longest lists, so it cannot pass by meeting none.
  for (const char* type :
       {"Player", "proceudal_platforms", "S_M_Shop_Manager", "S_M_Skin_Manager", "S_M_Language", "Demo",
        "Coin_Behaviour", "AnimalEnemyScript", "Borrocopter", "BackgroundInit"})
    EXPECT_TRUE(seen.count(type)) << type << " was not met";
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
