/*
 * Checks both directions between an object and its path in the scene: indexedPath and PathNamer
 * write the path, and resolveIndexedPath reads it back. Every test starts from the same small
 * scene, built by the fixture's constructor, and compares objects by pointer because names repeat.
 * A lookup ends in one of three ways: an object and no error, neither of them when a well-formed
 * path matches nothing, or an error and no object when the path is malformed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object_path.h"

namespace sky {
namespace {

// Two roots named "Level", children sharing names, an inactive branch, and names that look like
// indexes themselves.
class ObjectPathTest : public ::testing::Test {
 protected:
  // An index counts only siblings of the same name, in order of creation here. So the Camera does
  // not shift the levels: level0 is Level[0] and level1 is Level[1].
  ObjectPathTest() {
    World& w = engine.world();
    w.create("Camera");
    level0 = &w.create("Level");
    w.create("Platform", level0);
    level1 = &w.create("Level");
    for (int i = 0; i < 4; ++i) platforms.push_back(&w.create("Platform", level1));
    w.create("Coin", level1);
    // This Coin has a different parent from the Coin above, so both have index 0. It becomes
    // inactive through its parent on the next line.
    sleeping = &w.create("Coin", platforms[2]);
    platforms[2]->setActive(false);
    odd = &w.create("Odd[2]", level1);
    unnamed = &w.create("", level1);
  }
  Engine engine;
  GameObject* level0;
  GameObject* level1;
  std::vector<GameObject*> platforms;
  GameObject* sleeping;
  GameObject* odd;
  GameObject* unnamed;
};

TEST_F(ObjectPathTest, AnIndexIsWrittenWhereverItIsNotZero) {
  EXPECT_EQ(indexedPath(*level0), "Level");
  EXPECT_EQ(indexedPath(*level1), "Level[1]");
  EXPECT_EQ(indexedPath(*platforms[0]), "Level[1]/Platform");
  EXPECT_EQ(indexedPath(*platforms[3]), "Level[1]/Platform[3]");
  EXPECT_EQ(indexedPath(*sleeping), "Level[1]/Platform[2]/Coin");
  // Names that an index could be read into keep an explicit one.
  EXPECT_EQ(indexedPath(*odd), "Level[1]/Odd[2][0]");
  // Left without its index this path would be 'Level[1]/', which is refused for its empty last
  // name.
  EXPECT_EQ(indexedPath(*unnamed), "Level[1]/[0]");
}

TEST_F(ObjectPathTest, EveryObjectReadsBackFromItsPath) {
  // One PathNamer serves the whole walk, so its answer for each object must still match a separate
  // call of indexedPath.
  PathNamer names;
  engine.world().forEach([&](GameObject& o) {
    const std::string path = names.path(o);
    EXPECT_EQ(path, indexedPath(o));
    const PathLookup found = resolveIndexedPath(engine.world(), path);
    EXPECT_EQ(found.object, &o) << path;
    EXPECT_EQ(found.error, "") << path;
  });
}

TEST_F(ObjectPathTest, ABareNameIsIndexZeroAndInactiveObjectsResolve) {
  const World& w = engine.world();
  EXPECT_EQ(resolveIndexedPath(w, "Level").object, level0);
  EXPECT_EQ(resolveIndexedPath(w, "Level[0]").object, level0);
  // Leading zeros are accepted and the number is read as decimal, so 02 is index 2.
  EXPECT_EQ(resolveIndexedPath(w, "Level[1]/Platform[02]").object, platforms[2]);
  EXPECT_EQ(resolveIndexedPath(w, "Level[1]/Platform[2]/Coin").object, sleeping);
  EXPECT_EQ(resolveIndexedPath(w, "Level/Platform").object, level0->child(0));
}

TEST_F(ObjectPathTest, WellFormedPathsToNothingFindNothingWithoutAnError) {
  // Each path just misses: there are two Levels and four Platforms, so [2] and [4] are one past
  // the end, and a Coin exists only below the second Level. 4294967295 is the largest 32-bit
  // unsigned value and still counts as a valid index, unlike the eleven digits refused as too
  // large in the next test.
  for (const char* path :
       {"Level[2]", "Level[1]/Platform[4]", "Nope", "Level/Coin", "Camera/Level", "Level[4294967295]"}) {
    const PathLookup found = resolveIndexedPath(engine.world(), path);
    EXPECT_EQ(found.object, nullptr) << path;
    EXPECT_EQ(found.error, "") << path;
  }
}

TEST_F(ObjectPathTest, MalformedPathsAreErrors) {
  struct Case {
    const char* path;
    const char* error;
  };
  // Only digits may stand between the brackets, so a sign, a blank or a point is refused, and the
  // ']' must be the last character of its part.
  const Case cases[] = {
      {"", "the path is empty"},
      {"Level[x]", "in path 'Level[x]', an index is a whole number from 0, not 'x'"},
      {"Level[-1]", "in path 'Level[-1]', an index is a whole number from 0, not '-1'"},
      {"Level[]", "in path 'Level[]', an index is a whole number from 0, not ''"},
      {"Level[+1]", "in path 'Level[+1]', an index is a whole number from 0, not '+1'"},
      {"Level[ 1]", "in path 'Level[ 1]', an index is a whole number from 0, not ' 1'"},
      {"Level[1.5]", "in path 'Level[1.5]', an index is a whole number from 0, not '1.5'"},
      {"Level[99999999999]", "in path 'Level[99999999999]', the index '99999999999' is too large"},
      {"Level[", "in path 'Level[', the '[' of 'Level[' is not closed by a ']' at its end"},
      {"Level[1]x", "in path 'Level[1]x', the '[' of 'Level[1]x' is not closed by a ']' at its end"},
      {"Level]", "in path 'Level]', 'Level]' closes a ']' that was never opened"},
      {"Level//Platform", "in path 'Level//Platform', a name between slashes is empty"},
      {"/Level", "in path '/Level', a name between slashes is empty"},
      {"Level/", "in path 'Level/', a name between slashes is empty"},
      {"/", "in path '/', a name between slashes is empty"},
      // The whole path is checked, also past a part that finds nothing.
      {"Nope/Platform[x]", "in path 'Nope/Platform[x]', an index is a whole number from 0, not 'x'"},
  };
  for (const Case& c : cases) {
    const PathLookup found = resolveIndexedPath(engine.world(), c.path);
    EXPECT_EQ(found.object, nullptr) << c.path;
    EXPECT_EQ(found.error, c.error) << c.path;
  }
}

TEST_F(ObjectPathTest, IndexesFollowTheSceneAsItChanges) {
  engine.world().destroy(*platforms[0]);
  engine.world().flushDestroyed();
  // With the first Platform gone the others move down by one: platforms[1] gets index 0 and
  // platforms[3] gets index 2. Below level0, which already has a Platform, platforms[3] then
  // becomes index 1.
  EXPECT_EQ(indexedPath(*platforms[1]), "Level[1]/Platform");
  EXPECT_EQ(resolveIndexedPath(engine.world(), "Level[1]/Platform[2]").object, platforms[3]);
  platforms[3]->setParent(level0);
  EXPECT_EQ(indexedPath(*platforms[3]), "Level/Platform[1]");
}

}  // namespace
}  // namespace sky
