/*
 * Checks that fields declared through SKY_FIELD and SKY_REQUIRED are listed by a Describer and
 * that required ones left empty are reported. Listing records what describe() hands it from Kinds,
 * while validate() on the same type collects the error texts. The last test reaches that check
 * through instantiate(), where the faults arrive as log lines instead of in a caller's vector.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace sky {
namespace {

struct Target : Behaviour {
  SKY_COMPONENT(Target)
};

// A behaviour with one field of each kind a scene sets, in an order the description must keep.
struct Kinds : Behaviour {
  SKY_COMPONENT(Kinds)
 public:
  SKY_FIELD(float, speed) = 5;
  SKY_REQUIRED(Ref<Target>, target);
  SKY_FIELD(ObjectRef, optional);
  SKY_REQUIRED(ObjectRef, marker);
  SKY_FIELD(static constexpr int, kSize) = 3;
  SKY_REQUIRED(Template, prefab);
  SKY_FIELD(Vec2, offset){1, 2};

 private:
  SKY_FIELD(bool, hidden) = true;  // private, still listed

 public:
  SKY_FIELD(std::vector<std::string>, clips);
  bool extraCheck = false;

 protected:
  // Its message comes after those for the required fields, so validate() reports both kinds in one
  // pass. With extraCheck false it adds nothing, which lets a test count the required fields
  // alone.
  void check(std::vector<std::string>& errors) const override {
    if (extraCheck) errors.push_back("the hand-written check");
  }
};

// Field names and what each shows as, in the order described.
struct Listing : Describer {
  std::vector<std::string> names;
  std::vector<FieldValue::Kind> kinds;
  float* speed = nullptr;
  void add(const char* n, FieldValue::Kind k) {
    names.push_back(n);
    kinds.push_back(k);
  }
  void field(const char* n, bool&) override { add(n, FieldValue::Kind::Bool); }
  void field(const char* n, int&) override { add(n, FieldValue::Kind::Int); }
  void field(const char* n, float& v) override {
    add(n, FieldValue::Kind::Float);
    // add() has just appended n, so names.back() is this field's name. The kept address points
    // into the behaviour and is good only while that behaviour lives.
    if (names.back() == "speed") speed = &v;
  }
  void field(const char* n, std::string&) override { add(n, FieldValue::Kind::Text); }
  void field(const char* n, Vec3&) override { add(n, FieldValue::Kind::Vec); }
  // Object references and lists arrive here, since no field() overload records those kinds; the
  // kind is then read from the value itself.
  void value(const char* n, const FieldValue& v) override { add(n, v.kind); }
};

TEST(Fields, EachDeclaredFieldIsDescribedOnceInDeclarationOrder) {
  Engine e;
  Kinds& k = e.world().create("K").add<Kinds>();
  Listing listing;
  k.describe(listing);
  using K = FieldValue::Kind;
  EXPECT_EQ(listing.names, (std::vector<std::string>{"speed", "target", "optional", "marker", "kSize",
                                                     "prefab", "offset", "hidden", "clips"}));
  // A Vec2 shows as a list, unlike a Vec3, which has its own kind, and a template shows as text.
  EXPECT_EQ(listing.kinds, (std::vector<K>{K::Float, K::Object, K::Object, K::Object, K::Int, K::Text,
                                           K::List, K::Bool, K::List}));
  ASSERT_EQ(listing.speed, &k.speed) << "a scalar is handed out for writing, not copied";
  *listing.speed = 7;
  EXPECT_EQ(k.speed, 7);
}

TEST(Fields, EveryRequiredFieldLeftEmptyIsReportedThenTheHandWrittenCheck) {
  Engine e;
  e.log().setEcho(false);
  GameObject& o = e.world().create("Holder");
  Kinds& k = o.add<Kinds>();
  k.extraCheck = true;
  std::vector<std::string> errors;
  k.validate(errors);
  EXPECT_EQ(errors,
            (std::vector<std::string>{"Holder: Kinds.target is not set", "Holder: Kinds.marker is not set",
                                      "Holder: Kinds.prefab is not set", "the hand-written check"}));

  // Set ones are not reported; a destroyed target counts as empty again.
  GameObject& t = e.world().create("T");
  k.target = &t.add<Target>();
  k.marker = ObjectRef(t);
  k.prefab = Template("P", [](Engine& en) -> GameObject& { return en.world().create("P"); });
  k.extraCheck = false;
  errors.clear();
  k.validate(errors);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty vector.
  EXPECT_TRUE(errors.empty()) << errors.front();
  e.destroy(ObjectRef(t));
  // destroy() only files the request; the frame carries it out. Both the component reference and
  // the object reference into "T" are then empty, while the template is not tied to that object
  // and stays set.
  e.frame(0.02);
  errors.clear();
  k.validate(errors);
  EXPECT_EQ(errors,
            (std::vector<std::string>{"Holder: Kinds.target is not set", "Holder: Kinds.marker is not set"}));
}

TEST(Fields, ACopiedTemplateIsCheckedForItsRequiredFields) {
  Engine e;
  e.log().setEcho(false);
  e.instantiate(Template("Holder",
                         [](Engine& en) -> GameObject& {
                           GameObject& o = en.world().create("Holder");
                           o.add<Kinds>();
                           return o;
                         }),
                {});
  std::vector<std::string> lines;
  for (const LogLine& l : e.log().take()) lines.push_back(l.text);
  // One line for each of the three required fields; extraCheck is false in the copy, so the
  // hand-written check is silent.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "template 'Holder': Holder: Kinds.target is not set");
}

}  // namespace
}  // namespace sky
