/*
 * Reads and writes interface components through their describe() method, as a tool that knows just
 * field names would. Printer turns each visited field into text, and where a write is waiting
 * under that name it changes the field first, so the stored text shows the new value. The test
 * compares the text with what each component should expose, then sends new values to a slider.
 */
#include <map>

#include "engine/render/button.h"
#include "engine/render/image.h"
#include "engine/render/slider.h"
#include "engine/render/text.h"
#include "tests/ui/ui_fixture.h"

namespace sky {
namespace {

// What the driver would print for a component, as text.
struct Printer : Describer {
  std::map<std::string, std::string> out;
  std::map<std::string, std::string> writes;  // applied to writable fields

  static std::string print(const FieldValue& v) {
    switch (v.kind) {
      case FieldValue::Kind::Bool:
        return v.b ? "true" : "false";
      case FieldValue::Kind::Float: {
        std::string s = std::to_string(v.f);
        // std::to_string gives six decimals, so 0.1 arrives as "0.100000" and is cut to "0.1",
        // while 20 is cut to "20." and loses its point on the next line.
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
      }
      case FieldValue::Kind::Text:
        return v.text;
      case FieldValue::Kind::List: {
        std::string s = "[";
        // A size above 1 means that something already follows the opening bracket, so the first
        // item gets no comma.
        for (auto& item : v.list) s += (s.size() > 1 ? "," : "") + print(item);
        return s + "]";
      }
      default:
        return "?";
    }
  }
  void field(const char* n, bool& v) override {
    if (writes.count(n)) v = writes[n] == "true";
    out[n] = v ? "true" : "false";
  }
  // Whole-number fields are printed but take no writes here, unlike the bool, float and string
  // ones.
  void field(const char* n, int& v) override { out[n] = std::to_string(v); }
  void field(const char* n, float& v) override {
    if (writes.count(n)) v = std::stof(writes[n]);
    out[n] = print(FieldValue::of(v));
  }
  void field(const char* n, std::string& v) override {
    if (writes.count(n)) v = writes[n];
    out[n] = v;
  }
  void field(const char* n, Vec3&) override { out[n] = "vec3"; }
  void value(const char* n, const FieldValue& v) override { out[n] = print(v); }
};

TEST(Describe, TheDriverSeesEachInterfaceComponentByItsFieldNames) {
  test::UiEngine ui(100, 100);
  GameObject& o = ui.engine.world().create("Thing", &ui.canvas());
  auto& rt = o.add<RectTransform>().stretch({0.1f, 0.2f}, {0.9f, 0.3f});
  auto& text = o.add<Text>();
  text.text = "Économiser";
  text.color = {1, 0, 0, 1.5f};
  auto& img = o.add<Image>();
  img.sprite = ui.sprites.get("ui_panel");
  auto& slider = o.add<Slider>();
  slider.setRange(0, 50);
  slider.setValue(20);
  auto& button = o.add<Button>();
  button.onClick.handler = "PlayGame";

  struct Case {
    Component* component;
    std::map<std::string, std::string> want;
  };
  const Case cases[] = {
      {&rt, {{"anchorMin", "[0.1,0.2]"}, {"anchorMax", "[0.9,0.3]"}}},
      {&text, {{"text", "Économiser"}, {"color", "[1,0,0,1.5]"}}},
      {&img, {{"sprite", "ui_panel"}, {"color", "[1,1,1,1]"}}},
      {&slider, {{"min", "0"}, {"max", "50"}, {"value", "20"}}},
      {&button, {{"handler", "PlayGame"}, {"interactable", "true"}}},
  };
  for (const Case& c : cases) {
    Printer p;
    c.component->describe(p);
    // The whole maps are compared, so an extra or renamed field fails as well as a wrong value.
    EXPECT_EQ(p.out, c.want) << c.component->typeName();
  }

  Printer write;
  // The value of 80 has to be held to the new maximum of 60, not to the old one of 50.
  write.writes = {{"value", "80"}, {"max", "60"}};
  slider.describe(write);
  EXPECT_FLOAT_EQ(slider.maxValue(), 60);
  EXPECT_FLOAT_EQ(slider.value(), 60) << "a value written by the driver is clamped too";
}

}  // namespace
}  // namespace sky
