/*
 * Drives a skin carousel through its SelectSkin handlers on an engine without a window, then reads
 * back two results: which of the seven pages have active objects, and which skin index is in the
 * store. Pages count from 1 and stored indices from 0, so choosing owned page 4 stores 3. make()
 * has to run before the other helpers touch the carousel, because it creates the component they
 * read. The last test builds engines of its own, since the store must hold its value before the
 * carousel starts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/common/keys.h"
#include "game/menus/s_m_skin_manager.h"

namespace sky {
namespace {

struct CarouselTest : ::testing::Test {
  Engine engine;
  S_M_Skin_Manager* carousel = nullptr;

  CarouselTest() { engine.log().setEcho(false); }

  // Every page's objects, all shown, as a scene that leaves it to the carousel; then its start.
  void make() {
    engine.batch([&] {
      // The component and its page objects are created in one batch, so the references are already
      // filled when the frame below starts the carousel.
      carousel = &engine.world().create("Carousel").add<S_M_Skin_Manager>();
      for (int n = 1; n <= 7; ++n)
        for (ObjectRef* o : objects(n)) *o = ObjectRef(engine.world().create("Page" + std::to_string(n)));
    });
    engine.frame(1.0 / 60);
  }
  // A Page holds pointers to the carousel's own references, which is why make() can assign through
  // them. A missing arrow is a null pointer, as with prev on page 1, and is left out here.
  std::vector<ObjectRef*> objects(int n) {
    S_M_Skin_Manager::Page p = carousel->page(n);
    std::vector<ObjectRef*> out;
    for (ObjectRef* o : {p.skin, p.play, p.locked, p.prev, p.next})
      if (o) out.push_back(o);
    return out;
  }
  static bool shown(const ObjectRef* r) { return r && r->get() && r->get()->activeSelf(); }
  // The pages with any object shown.
  std::vector<int> pagesShown() {
    std::vector<int> out;
    for (int n = 1; n <= 7; ++n)
      for (ObjectRef* o : objects(n))
        if (shown(o)) {
          out.push_back(n);
          break;
        }
    return out;
  }
  void select(int n) {
    // A failed ASSERT inside a helper leaves the helper alone, so the calling test would still run
    // on after it.
    ASSERT_TRUE(
        HandlerBinding({ObjectRef(carousel->gameObject()), "SelectSkin_" + std::to_string(n)}).invoke());
  }
  // The default -99 tells a key that was never written from the indices the tests expect.
  int stored() { return engine.store().getInt(keys::kPlayerSkin, -99); }
  // Skin 1 has no entry in the table, so skin 2 is at index 0 and skin 7 at index 5. Passing 1
  // would index before its start.
  void own(int skin) { engine.store().setInt(keys::kSkinLocked[skin - 2], 1); }
};

TEST_F(CarouselTest, AFreshStoreShowsPageOneAloneAndSelectsSkinOne) {
  make();
  S_M_Skin_Manager::Page one = carousel->page(1);
  EXPECT_TRUE(shown(one.skin));
  EXPECT_TRUE(shown(one.play));
  EXPECT_TRUE(shown(one.next));
  EXPECT_EQ(one.prev, nullptr);
  EXPECT_EQ(pagesShown(), std::vector<int>{1});
  EXPECT_EQ(stored(), 0);
}

TEST_F(CarouselTest, AfterEverySelectHandlerOnlyItsPageShows) {
  make();
  // Owns skins 2, 4 and 6, so the loop below alternates between locked and owned pages on its way
  // down to page 1.
  for (int skin = 2; skin <= 7; skin += 2) own(skin);
  for (int n = 7; n >= 1; --n) {
    for (int m = 1; m <= 7; ++m)  // all shown before, whatever came earlier
      for (ObjectRef* o : objects(m)) o->get()->setActive(true);
    select(n);
    EXPECT_EQ(pagesShown(), std::vector<int>{n}) << "SelectSkin_" << n;
    S_M_Skin_Manager::Page p = carousel->page(n);
    EXPECT_TRUE(shown(p.skin));
    EXPECT_TRUE(n == 1 || shown(p.prev)) << n;
    EXPECT_TRUE(n == 7 || shown(p.next)) << n;
  }
  EXPECT_EQ(carousel->page(7).next, nullptr) << "the carousel does not wrap";
}

TEST_F(CarouselTest, AnOwnedPageSelectsItsSkinALockedOneShowsItsLockAndKeepsTheLast) {
  make();
  // Index 2 is skin 3, which differs from the 3 that page 4 would store, so a wrong write on the
  // locked page is noticed.
  engine.store().setInt(keys::kPlayerSkin, 2);
  select(4);
  S_M_Skin_Manager::Page four = carousel->page(4);
  EXPECT_TRUE(shown(four.locked));
  EXPECT_FALSE(shown(four.play));
  EXPECT_EQ(stored(), 2);

  own(4);
  four.locked->get()->setActive(false);
  select(4);
  EXPECT_TRUE(shown(four.play));
  EXPECT_EQ(stored(), 3);
}

TEST_F(CarouselTest, BrowsingOntoALockedPageThenSelectSkinBringsBackTheOwnedOne) {
  make();
  // Skin 3 stores index 2. The locked pages 4 and 5 leave that alone, so SelectSkin() turns 2 back
  // into page 3.
  own(3);
  select(3);
  select(4);
  select(5);
  EXPECT_EQ(pagesShown(), std::vector<int>{5});
  EXPECT_EQ(stored(), 2);
  carousel->SelectSkin();
  EXPECT_EQ(pagesShown(), std::vector<int>{3});
}

TEST_F(CarouselTest, AStoredIndexOutsideTheSkinsChangesNothing) {
  // The seven skins have indices 0 to 6, so 7 is the first value past the end and -1 the first
  // below the start.
  for (int bad : {7, -1}) {
    Engine fresh;
    fresh.log().setEcho(false);
    fresh.store().setInt(keys::kPlayerSkin, bad);
    S_M_Skin_Manager* c = nullptr;
    fresh.batch([&] {
      c = &fresh.world().create("Carousel").add<S_M_Skin_Manager>();
      *c->page(1).skin = ObjectRef(fresh.world().create("Page1"));
      *c->page(2).skin = ObjectRef(fresh.world().create("Page2"));
    });
    fresh.frame(1.0 / 60);
    EXPECT_TRUE(c->page(1).skin->get()->activeSelf()) << bad;
    EXPECT_TRUE(c->page(2).skin->get()->activeSelf()) << bad << ": the scene's visibility stays";
    EXPECT_EQ(fresh.store().getInt(keys::kPlayerSkin, 0), bad);
  }
}

}  // namespace
}  // namespace sky
