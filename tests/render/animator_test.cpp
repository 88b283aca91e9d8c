/*
 * Checks an animator with two states end to end: a bool picks the state, and the state sets the
 * sprite, tint, scale and clip of its object. The fixture builds one controller and one object for
 * the tests and records clips instead of playing them. Once the first frame has started the
 * animator, setBool switches state on the spot, while frame() moves a state's own sprites along. A
 * test of an immediate switch therefore runs a frame first.
 */
#include <gtest/gtest.h>

#include "engine/render/animator.h"
#include "tests/render/render_fixture.h"

namespace sky::test {
namespace {

// idle (one frame) <-> run (two frames at 10 fps, red tint, squashed, a clip on entry).
class AnimatorTest : public RenderFixture {
 protected:
  AnimatorTest() {
    for (const char* name : {"idle", "run0", "run1"})
      writeSprite(dir.path(), name, 16, 16, [](int, int) { return kWhite; });
    auto c = std::make_shared<AnimatorController>();
    c->states.push_back({.name = "idle", .frames = {library.get("idle")}});
    c->states.push_back({.name = "run",
                         .frames = {library.get("run0"), library.get("run1")},
                         .framesPerSecond = 10,
                         .tint = Color{1, 0, 0, 1},
                         .scale = Vec3{1.1f, 0.9f, 1},
                         .clip = "whoosh"});
    c->transitions.push_back({.from = "idle", .to = "run", .parameter = "running", .value = true});
    c->transitions.push_back({.from = "run", .to = "idle", .parameter = "running", .value = false});
    controller = c;
    // Noted as object:clip, so the tests can count entries into run, the one state with a clip.
    engine.setClipPlayer(
        [this](GameObject& o, const std::string& clip) { clips.push_back(o.name() + ":" + clip); });

    GameObject& o = engine.world().create("Hero");
    renderer = &o.add<SpriteRenderer>(library.get("idle"));
    // Unlike run's red tint, so that leaving run can be seen to restore it.
    renderer->color = {0, 0, 1, 1};
    animator = &o.add<Animator>(controller);
  }

  const std::string& sprite() const { return renderer->sprite.name(); }

  std::shared_ptr<const AnimatorController> controller;
  SpriteRenderer* renderer = nullptr;
  Animator* animator = nullptr;
  std::vector<std::string> clips;
};

TEST_F(AnimatorTest, SwitchesStatesOnABool) {
  frame();
  EXPECT_EQ(animator->stateName(), "idle");
  EXPECT_EQ(sprite(), "idle");

  animator->setBool("running", true);
  EXPECT_EQ(animator->stateName(), "run") << "the switch happens when the bool is set";
  EXPECT_EQ(sprite(), "run0");
  EXPECT_EQ(renderer->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(animator->gameObject().transform().localScale(), (Vec3{1.1f, 0.9f, 1}));
  EXPECT_EQ(clips, std::vector<std::string>{"Hero:whoosh"});
  frame();
  EXPECT_EQ(at({0, 0}), kRed) << "the tint is drawn";

  animator->setBool("running", true);  // no change: no new entry, no second clip
  // A sprite lasts 0.1 s at 10 fps: 0.02 + 0.1 = 0.12 s into run is index 1, and 0.22 s is index
  // 2, which wraps to 0.
  frame(0.1);
  EXPECT_EQ(sprite(), "run1");
  frame(0.1);
  EXPECT_EQ(sprite(), "run0") << "the state loops";
  EXPECT_EQ(clips.size(), 1u);

  animator->setBool("running", false);
  EXPECT_EQ(sprite(), "idle");
  EXPECT_EQ(renderer->color, (Color{0, 0, 1, 1})) << "the colour from before the tint comes back";
  EXPECT_EQ(animator->gameObject().transform().localScale(), (Vec3{1, 1, 1}));
  EXPECT_EQ(clips.size(), 1u);
}

TEST_F(AnimatorTest, FrozenAtTimeScaleZero) {
  frame();
  animator->setBool("running", true);
  // Run is entered before time stops, so the 3 s of frames test only its advance from sprite to
  // sprite.
  engine.setTimeScale(0);
  for (int i = 0; i < 30; ++i) frame(0.1);
  EXPECT_EQ(sprite(), "run0");
  engine.setTimeScale(1);
  frame(0.1);
  EXPECT_EQ(sprite(), "run1");
}

// Before the first frame there is no state to leave, so the bool is kept until then. Run's clip
// still plays, once.
TEST_F(AnimatorTest, ABoolSetBeforeStartTakesEffectAtStart) {
  animator->setBool("running", true);
  EXPECT_EQ(animator->stateName(), "");
  frame();
  EXPECT_EQ(animator->stateName(), "run");
  EXPECT_EQ(clips.size(), 1u);
}

TEST_F(AnimatorTest, DescribesBoolsAsNameValuePairs) {
  frame();
  animator->setBool("running", true);
  const auto fields = described(*animator);
  EXPECT_TRUE(fields.at("enabled").b);
  EXPECT_EQ(fields.at("state").text, "run");
  // One entry for the bool, although two transitions read it.
  const auto& bools = fields.at("bools").list;
  ASSERT_EQ(bools.size(), 1u);
  ASSERT_EQ(bools[0].list.size(), 2u);
  EXPECT_EQ(bools[0].list[0].text, "running");
  EXPECT_TRUE(bools[0].list[1].b);
}

TEST_F(AnimatorTest, SceneCheckNamesBrokenControllers) {
  // Three mistakes, one error each: a default state that is not in the list, a transition to the
  // absent "b", and no SpriteRenderer. Every error must name the object.
  auto broken = std::make_shared<AnimatorController>();
  broken->states.push_back({.name = "a", .frames = {library.get("idle")}});
  broken->defaultState = "nope";
  broken->transitions.push_back({.from = "a", .to = "b", .parameter = "x"});
  GameObject& o = engine.world().create("Bare");
  auto& bare = o.add<Animator>(broken);  // no SpriteRenderer to show the frames on
  std::vector<std::string> errors;
  bare.validate(errors);
  ASSERT_EQ(errors.size(), 3u);
  for (const auto& e : errors) EXPECT_NE(e.find("Animator on Bare"), std::string::npos) << e;

  errors.clear();
  animator->validate(errors);
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace sky::test
